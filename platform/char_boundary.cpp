/*
 * Reuses the last scanned run for positions inside it, where only the parity changes.
 */
#include "platform/char_boundary.h"

namespace platform {

bool BackwardBoundaries::starts_character(std::size_t at) {
    if (!(run_start_ <= at && at <= run_end_)) {
        run_start_ = high_run_start(text_, at);
        run_end_ = at;
    }
    return (at - run_start_) % 2 == 0;
}

} // namespace platform
