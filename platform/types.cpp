/*
 * Bounds-checks 1-based access to a text array; a bad index ends the program, so no fallback
 * element exists.
 */
#include "platform/types.h"

#include "platform/runtime_error.h"

namespace platform {

const Text& text_array_at(const TextArray& items, int index) {
    if (index < 1 || static_cast<std::size_t>(index) > items.size()) {
        runtime_error("array index out of range");
    }
    return items[static_cast<std::size_t>(index) - 1];
}

} // namespace platform
