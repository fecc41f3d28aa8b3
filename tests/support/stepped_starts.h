// Where the characters of a GBK text begin, found by stepping from byte 1.
//
// The plain answer that the searches' and the boundary routines' own ways of finding them must
// give.
#pragma once

#include <string_view>
#include <vector>

/// For each byte of `text`, whether a character begins there.
inline std::vector<bool> character_starts(std::string_view text) {
    std::vector<bool> starts(text.size(), false);
    for (std::size_t at = 0; at < text.size();) {
        starts[at] = true;
        at += static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
    }
    return starts;
}
