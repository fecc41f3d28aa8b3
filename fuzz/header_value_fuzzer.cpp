// header_value of any text equals a plain model: the bytes after the first ":" that begins a
// character, to the end of the text, with whole space characters trimmed off both ends.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "http/http_request.h"

using namespace platform;
using namespace http;

namespace {

Text model_header_value(std::string_view header_text) {
    const int colon = model_find_text(header_text, ":", 1, false);
    if (colon == -1) {
        return {};
    }
    return model_trim_spaces(
        model_text_right(header_text, static_cast<long long>(header_text.size()) - colon));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Text header_text = consume_rest_as_text(in);
    FUZZ_CHECK(header_value(header_text) == model_header_value(header_text));
    return 0;
}
