// replace_text against the plain model, which finds one occurrence at a time from where the last
// replacement ended; and a text with its occurrences replaced by themselves is unchanged.
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/text_model.h"
#include "platform/text.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool case_sensitive = in.ConsumeBool();
    const std::optional<int> start = consume_optional_position(in);
    const std::optional<int> count = consume_optional_position(in);
    const Text find = consume_text(in, 8);
    const Text replacement = consume_text(in, 8);
    const Text text = consume_rest_as_text(in);

    FUZZ_CHECK(replace_text(text, find, replacement) ==
               model_replace_text(text, find, replacement, std::nullopt, std::nullopt, true));
    FUZZ_CHECK(replace_text(text, find, replacement, start, count, case_sensitive) ==
               model_replace_text(text, find, replacement, start, count, case_sensitive));
    if (case_sensitive) {
        FUZZ_CHECK(replace_text(text, find, find, start, count) == text);
    }
    return 0;
}
