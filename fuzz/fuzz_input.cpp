/*
 * Draws texts and positions from the input; zero bytes are removed after drawing, so a text may
 * come out shorter than drawn, even empty.
 */
#include "fuzz/fuzz_input.h"

#include <algorithm>

using namespace platform;

namespace {

Text without_zero_bytes(std::string bytes) {
    std::erase(bytes, '\0');
    return bytes;
}

} // namespace

Text consume_text(FuzzedDataProvider& in, std::size_t max_length) {
    return without_zero_bytes(in.ConsumeRandomLengthString(max_length));
}

Text consume_rest_as_text(FuzzedDataProvider& in) {
    return without_zero_bytes(in.ConsumeRemainingBytesAsString());
}

int consume_position(FuzzedDataProvider& in) {
    // One value in eight opens the full int range; the other draws still include zero and negative
    // positions.
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
        return in.ConsumeIntegral<int>();
    }
    return in.ConsumeIntegralInRange(-8, 120);
}

std::optional<int> consume_optional_position(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) {
        return std::nullopt;
    }
    return consume_position(in);
}
