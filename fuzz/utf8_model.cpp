/*
 * Decodes UTF-8 by looking byte strings up in a table instead of testing bit patterns. The table
 * is made by encoding each scalar value once, and it also holds the proper beginnings of those
 * encodings. At each place the decoder tries up to four bytes against the whole forms, and only if
 * none fits does it measure the ill-formed part with the beginnings.
 */
#include "fuzz/utf8_model.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace {

// The UTF-8 form of a scalar value: its bits spread over one to four bytes, the shortest form.
std::string encoded(char32_t value) {
    std::string form;
    auto put = [&](std::uint32_t byte) { form += static_cast<char>(byte); };
    if (value < 0x80) {
        put(value);
    } else if (value < 0x800) {
        put(0xC0 | value >> 6);
        put(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        // U+20AC gives E2 82 AC: its top 4 bits are 2, the middle six 02 and the low six 2C.
        put(0xE0 | value >> 12);
        put(0x80 | (value >> 6 & 0x3F));
        put(0x80 | (value & 0x3F));
    } else {
        put(0xF0 | value >> 18);
        put(0x80 | (value >> 12 & 0x3F));
        put(0x80 | (value >> 6 & 0x3F));
        put(0x80 | (value & 0x3F));
    }
    return form;
}

// Every well-formed sequence with its value, and every proper beginning of one: made once by
// encoding each scalar value (U+0000 to U+10FFFF less the surrogates).
struct Forms {
    std::unordered_map<std::string, char32_t> whole;
    std::unordered_set<std::string> beginnings;

    Forms() {
        whole.reserve(0x110000);
        for (char32_t value = 0; value <= 0x10FFFF; ++value) {
            // With the surrogates left in, ED A0 80 would pass as well-formed.
            if (value >= 0xD800 && value <= 0xDFFF) {
                continue;
            }
            const std::string form = encoded(value);
            whole.emplace(form, value);
            for (std::size_t length = 1; length < form.size(); ++length) {
                beginnings.insert(form.substr(0, length));
            }
        }
    }
};

// The table has over a million entries, so it is built on the first call and shared by the later
// ones.
const Forms& forms() {
    static const Forms all;
    return all;
}

void put_utf16(char32_t value, std::u16string& out) {
    if (value < 0x10000) {
        out += static_cast<char16_t>(value);
        return;
    }
    // Less 0x10000 the value has 20 bits, ten for each unit: U+1F600 leaves F600 and gives D83D
    // DE00.
    out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
}

} // namespace

std::u16string model_utf8_to_utf16(std::string_view bytes) {
    const Forms& all = forms();
    std::u16string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t most = std::min<std::size_t>(4, bytes.size() - at);
        bool decoded = false;
        // No whole form begins another, so at most one length can match.
        for (std::size_t length = 1; length <= most && !decoded; ++length) {
            const auto found = all.whole.find(std::string(bytes.substr(at, length)));
            if (found != all.whole.end()) {
                put_utf16(found->second, out);
                at += length;
                decoded = true;
            }
        }
        if (decoded) {
            continue;
        }
        // For E2 82 41 the first two bytes begin a form, so they become one U+FFFD and 41 is
        // decoded next. E0 80 begins none, so each of its bytes gets its own. The minimum of 1
        // keeps the loop moving.
        std::size_t subpart = 1;
        for (std::size_t length = 2; length <= most; ++length) {
            if (all.beginnings.contains(std::string(bytes.substr(at, length)))) {
                subpart = length;
            }
        }
        out += u'\xFFFD';
        at += subpart;
    }
    return out;
}
