#include "viewer/text_right_of.h"

#include "platform/text.h"

#include <algorithm>
#include <climits>

namespace viewer {

Text text_right_of(std::string_view source, std::string_view marker, int start, bool ignore_case) {
    const int n = platform::text_byte_length(source);
    int found;
    if (start < 0) {
        // The lowest int has no negation; no text reaches that byte anyway.
        const int first = start == INT_MIN ? INT_MAX : -start;
        found = platform::find_text(source, marker, first, ignore_case);
    } else {
        // Computed wide: a start near the highest int would overflow n - start + 1 otherwise.
        const long long limit = static_cast<long long>(n) - start + 1;
        found = platform::find_text_last(source, marker, static_cast<int>(std::max(limit, 0LL)),
                                         ignore_case);
    }
    if (found == -1) {
        return {};
    }
    return platform::text_right(source, n - platform::text_byte_length(marker) - found + 1);
}

} // namespace viewer
