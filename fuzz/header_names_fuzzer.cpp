// normalize_header_names keeps exactly the lines that hold ":", in order and joined by CR LF, each
// with its length; of a kept line only the first byte and the bytes after a "-" of the name
// change, and only from a-z to their capitals.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "http/header_names.h"
#include "platform/text.h"

using namespace platform;
using namespace http;

namespace {

// The line as it must come out: a word of the name begins at byte 1 and after each "-" that
// starts a character.
Text model_normalized(std::string_view line, int colon) {
    const std::vector<bool> starts = character_starts(line);
    Text result(line);
    for (int i = 0; i < colon - 1; ++i) {
        const bool word_start = i == 0 || (line[i - 1] == '-' && starts[i - 1]);
        if (word_start && result[i] >= 'a' && result[i] <= 'z') {
            result[i] = static_cast<char>(result[i] - 'a' + 'A');
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Text headers = consume_rest_as_text(in);

    const Text result = normalize_header_names(headers);
    std::size_t at = 0;
    bool first = true;
    for (const Text& line : split_text(headers, "\r\n")) {
        const int colon = find_text(line, ":");
        if (colon == -1) {
            continue;
        }
        if (!first) {
            FUZZ_CHECK(result.compare(at, 2, "\r\n") == 0);
            at += 2;
        }
        first = false;
        FUZZ_CHECK(result.size() - at >= line.size());
        FUZZ_CHECK(result.compare(at, line.size(), model_normalized(line, colon)) == 0);
        at += line.size();
    }
    FUZZ_CHECK(at == result.size());
    return 0;
}
