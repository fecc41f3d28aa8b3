/*
 * Reads a byte string as single bytes and double-byte characters, and builds searching, splitting,
 * replacing, lowering and trimming on that reading. `character_starts` marks where characters
 * begin, `stands_at` compares at one place, and `first_occurrence` joins the two for the forward
 * searches. These helpers count from 0 and answer npos for no occurrence; the find models count
 * from 1 and answer -1, so a position is shifted by one where it passes between them.
 */
#include "fuzz/text_model.h"

#include <algorithm>

using namespace platform;

namespace {

unsigned char fold(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

} // namespace

// Whether a byte begins a character depends on all the bytes before it, so the marks have to be
// made from the whole text and not from a slice. The bytes 41 B0 41 42 give true, true, false,
// true.
std::vector<bool> character_starts(std::string_view text) {
    std::vector<bool> starts(text.size(), false);
    for (std::size_t i = 0; i < text.size(); ++i) {
        starts[i] = true;
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            ++i;
        }
    }
    return starts;
}

bool ends_on_character_end(std::string_view text) {
    const std::vector<bool> starts = character_starts(text);
    // The last byte ends a character if it is the second of a pair or a single byte below 0x80.
    // The test for empty comes first because `back` needs an element.
    return text.empty() || !starts.back() || static_cast<unsigned char>(text.back()) < 0x80;
}

bool stands_at(std::string_view text, std::size_t at, std::string_view sub, bool ignore_case) {
    // `at` is tested first so that the subtraction cannot wrap below zero.
    if (at > text.size() || text.size() - at < sub.size()) {
        return false;
    }
    for (std::size_t i = 0; i < sub.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[at + i]);
        const auto b = static_cast<unsigned char>(sub[i]);
        if (b >= 0x80) {
            // A double-byte character is no ASCII letter: both of its bytes compare exactly.
            if (a != b || (i + 1 < sub.size() && text[at + i + 1] != sub[i + 1])) {
                return false;
            }
            // Steps over the second byte of the pair, already compared, so that it is never folded
            // even when its value is that of a letter.
            ++i;
        } else if (ignore_case ? fold(a) != fold(b) : a != b) {
            return false;
        }
    }
    return true;
}

namespace {

// The 0-based position of the first occurrence of a non-empty `sub` that begins on a character
// start at or after 0-based `from`; npos when there is none. `starts` is of the whole text, made
// once by a caller that searches many times.
std::size_t first_occurrence(std::string_view text, const std::vector<bool>& starts,
                             std::string_view sub, std::size_t from, bool ignore_case) {
    for (std::size_t i = from; i < text.size(); ++i) {
        // The mark keeps a match from beginning inside a pair: in the bytes B0 41 41 a search for
        // 41 gives 2, not 1.
        if (starts[i] && stands_at(text, i, sub, ignore_case)) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

int model_find_text(std::string_view text, std::string_view sub, int start, bool ignore_case) {
    const long long n = static_cast<long long>(text.size());
    const long long from = std::max(start, 1);
    // This test comes before the one for an empty `sub`, so an empty text gives -1 even then.
    // Otherwise an empty `sub` is found at 1, whatever the start.
    if (from > n) {
        return -1;
    }
    if (sub.empty()) {
        return 1;
    }
    const std::size_t at = first_occurrence(text, character_starts(text), sub,
                                            static_cast<std::size_t>(from - 1), ignore_case);
    return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

// The occurrence has to end before `start`, not just begin there: in "a.b.c" a start of 4 leaves
// the first 3 bytes open, so the dot at 4 is out and the answer is 2.
int model_find_text_last(std::string_view text, std::string_view sub, std::optional<int> start,
                         bool ignore_case) {
    if (start && *start <= 1) {
        return -1;
    }
    const long long n = static_cast<long long>(text.size());
    const long long limit = start ? std::min<long long>(*start - 1LL, n) : n;
    if (limit == 0) {
        return -1;
    }
    if (sub.empty()) {
        return 1;
    }
    const std::vector<bool> starts = character_starts(text);
    // The index is signed because a `sub` longer than the open part makes it negative at once, and
    // the loop then does not run.
    for (long long i = limit - static_cast<long long>(sub.size()); i >= 0; --i) {
        if (starts[i] && stands_at(text, i, sub, ignore_case)) {
            return static_cast<int>(i + 1);
        }
    }
    return -1;
}

TextArray model_split_text(std::string_view text, std::string_view separator) {
    if (text.empty()) {
        return {};
    }
    if (separator.empty()) {
        return {Text(text)};
    }
    const std::vector<bool> starts = character_starts(text);
    TextArray pieces;
    std::size_t piece_start = 0;
    for (std::size_t at = first_occurrence(text, starts, separator, 0, false);
         at != std::string_view::npos;
         at = first_occurrence(text, starts, separator, piece_start, false)) {
        pieces.emplace_back(text.substr(piece_start, at - piece_start));
        piece_start = at + separator.size();
    }
    // A separator at the very end leaves no empty piece behind it, while empty pieces elsewhere
    // stay: "a;;b;" gives "a", "" and "b".
    if (piece_start < text.size()) {
        pieces.emplace_back(text.substr(piece_start));
    }
    return pieces;
}

Text model_replace_text(std::string_view text, std::string_view find, std::string_view replacement,
                        std::optional<int> start, std::optional<int> count, bool case_sensitive) {
    const long long length = static_cast<long long>(text.size());
    const long long from = std::max(start.value_or(1), 1);
    if (find.empty() || from > length) {
        return Text(text);
    }
    // Each occurrence takes at least one byte, so length + 1 can never run out and stands for no
    // limit.
    long long left = count ? std::max(*count, 0) : length + 1;
    Text result(text.substr(0, static_cast<std::size_t>(from - 1)));
    const std::vector<bool> starts = character_starts(text);
    auto copied = static_cast<std::size_t>(from - 1);
    while (left > 0 && copied < text.size()) {
        // The search runs over `text` and goes on behind the last match, so a replacement is never
        // searched itself: "aaa" with "aa" replaced by "a" gives "aa".
        const std::size_t at = first_occurrence(text, starts, find, copied, !case_sensitive);
        if (at == std::string_view::npos) {
            break;
        }
        result.append(text.substr(copied, at - copied));
        result.append(replacement);
        copied = at + find.size();
        --left;
    }
    result.append(text.substr(copied));
    return result;
}

Text model_to_lower(std::string_view text) {
    const std::vector<bool> starts = character_starts(text);
    Text result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (starts[i] && result[i] >= 'A' && result[i] <= 'Z') {
            result[i] = static_cast<char>(fold(static_cast<unsigned char>(result[i])));
        }
    }
    return result;
}

Text model_trim_spaces(std::string_view text) {
    const std::vector<bool> starts = character_starts(text);
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (starts[i]) {
            // A lead byte at the very end has no partner and becomes a character of one byte.
            const bool pair = i + 1 < text.size() && !starts[i + 1];
            characters.push_back(text.substr(i, pair ? 2 : 1));
        }
    }
    // Whole characters are compared, so in the bytes 41 A1 20 the last byte belongs to the pair A1
    // 20 and is not trimmed as a space.
    const auto is_space = [](std::string_view c) { return c == " " || c == "\xA1\xA1"; };
    auto first = characters.begin();
    auto last = characters.end();
    while (first != last && is_space(*first)) {
        ++first;
    }
    while (last != first && is_space(*(last - 1))) {
        --last;
    }
    Text result;
    for (auto it = first; it != last; ++it) {
        result += *it;
    }
    return result;
}

Text model_text_left(std::string_view text, long long count) {
    return count <= 0 ? Text() : Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text model_text_right(std::string_view text, long long count) {
    if (count <= 0) {
        return {};
    }
    const auto n = static_cast<long long>(text.size());
    // The `min` keeps the offset from going below 0 when more bytes are asked for than there are.
    return Text(text.substr(static_cast<std::size_t>(n - std::min(count, n))));
}

Text model_text_between(std::string_view source, std::string_view left_marker,
                        std::string_view right_marker) {
    const int found = model_find_text(source, left_marker, 1, false);
    if (found == -1) {
        return {};
    }
    const int after = found + static_cast<int>(left_marker.size());
    const int end = model_find_text(source, right_marker, after, false);
    if (end == -1) {
        return {};
    }
    return Text(
        source.substr(static_cast<std::size_t>(after - 1), static_cast<std::size_t>(end - after)));
}

Text model_text_left_of(std::string_view source, std::string_view marker) {
    const int found = model_find_text(source, marker, 1, false);
    return found == -1 ? Text() : model_text_left(source, found - 1);
}
