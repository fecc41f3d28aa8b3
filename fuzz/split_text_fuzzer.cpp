// split_text: the pieces joined by the separator give the text back (less a dropped empty last
// piece), they are those of the plain model, and a maximum count keeps the first pieces.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "platform/text.h"

#include <algorithm>

using namespace platform;

namespace {

Text joined(const TextArray& pieces, std::string_view separator) {
    Text result;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            result += separator;
        }
        result += pieces[i];
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::optional<int> max_count = consume_optional_position(in);
    const Text separator = consume_text(in, 8);
    const Text text = consume_rest_as_text(in);

    const TextArray pieces = split_text(text, separator);
    FUZZ_CHECK(pieces == model_split_text(text, separator));
    if (!separator.empty()) {
        const Text back = joined(pieces, separator);
        FUZZ_CHECK(back == text || (!text.empty() && back + separator == text));
    }

    const TextArray kept = split_text(text, separator, max_count);
    const std::size_t most =
        max_count ? static_cast<std::size_t>(std::max(*max_count, 0)) : pieces.size();
    const auto end = pieces.begin() + static_cast<std::ptrdiff_t>(std::min(most, pieces.size()));
    FUZZ_CHECK(kept == TextArray(pieces.begin(), end));
    return 0;
}
