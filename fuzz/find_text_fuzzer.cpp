// find_text and find_text_last against the plain model: each result is -1 or the first (last)
// character start within the searched part at which the marker stands.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "platform/text.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool ignore_case = in.ConsumeBool();
    const int start = consume_position(in);
    const std::optional<int> last_start = consume_optional_position(in);
    const Text sub = consume_text(in, 16);
    const Text text = consume_rest_as_text(in);

    FUZZ_CHECK(find_text(text, sub) == model_find_text(text, sub, 1, false));
    FUZZ_CHECK(find_text(text, sub, start, ignore_case) ==
               model_find_text(text, sub, start, ignore_case));
    FUZZ_CHECK(find_text_last(text, sub) == model_find_text_last(text, sub, std::nullopt, false));
    FUZZ_CHECK(find_text_last(text, sub, last_start, ignore_case) ==
               model_find_text_last(text, sub, last_start, ignore_case));
    return 0;
}
