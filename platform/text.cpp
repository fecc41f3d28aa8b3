#include "platform/text.h"

#include "platform/ascii.h"
#include "platform/byte_classes.h"
#include "platform/bytes.h"
#include "platform/char_boundary.h"
#include "platform/same_bytes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace platform {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_high(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) >= 0x80;
}

// Compares ASCII letters alike; a double-byte character of `sub` must match exactly.
bool equal_ignoring_case(const char* at, std::string_view sub) {
    for (std::size_t i = 0; i < sub.size(); ++i) {
        if (static_cast<unsigned char>(sub[i]) >= 0x80) {
            const std::size_t width = i + 1 < sub.size() ? 2 : 1;
            if (std::memcmp(at + i, sub.data() + i, width) != 0) {
                return false;
            }
            i += width - 1;
        } else if (ascii_lower(at[i]) != ascii_lower(sub[i])) {
            return false;
        }
    }
    return true;
}

// The bytes of a block that may stand for the marker's byte `c`: `c` itself and, ignoring case,
// its other letter case too.
template <bool IgnoreCase>
Block16 may_be(Block16 block, char c) {
    if constexpr (IgnoreCase) {
        return equal_bytes(block, ascii_lower(c)) | equal_bytes(block, ascii_upper(c));
    } else {
        return equal_bytes(block, c);
    }
}

// Whether `sub` occurs at `at`, whose first and last bytes the filter has let through.
template <bool IgnoreCase>
bool matches_at(const char* at, std::string_view sub) {
    if constexpr (IgnoreCase) {
        return equal_ignoring_case(at, sub);
    } else {
        return same_bytes(at + 1, sub.data() + 1, sub.size() - 2);
    }
}

// Candidates are filtered 16 positions at a time on the first and the last byte of `sub` together,
// which in an answer's JSON leaves few for the compare, however common the first byte alone is.
// Returns the first match or npos, with `at` moved past the positions it has seen. (32-byte AVX2
// blocks measured no faster: the markers are mostly found within a few blocks.)
template <bool IgnoreCase>
std::size_t match_in_16_blocks(const char* p, std::string_view sub, std::size_t& at,
                               std::size_t last) {
    const std::size_t tail = sub.size() - 1;
    for (; at + 15 <= last; at += 16) {
        const Block16 heads = load_block(p + at);
        const Block16 ends = load_block(p + at + tail);
        auto mask =
            top_bits(may_be<IgnoreCase>(heads, sub[0]) & may_be<IgnoreCase>(ends, sub[tail]));
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(mask));
            if (matches_at<IgnoreCase>(p + candidate, sub)) {
                return candidate;
            }
        }
    }
    return npos;
}

// The first byte position in `from` to `last` where `sub` (two bytes or more when the case
// counts) occurs.
template <bool IgnoreCase>
std::size_t next_filtered_candidate(std::string_view text, std::string_view sub, std::size_t from,
                                    std::size_t last) {
    const char* p = text.data();
    std::size_t at = from;
    if (const std::size_t found = match_in_16_blocks<IgnoreCase>(p, sub, at, last); found != npos) {
        return found;
    }
    // The fewer than 16 positions left over.
    if constexpr (IgnoreCase) {
        for (; at <= last; ++at) {
            if (equal_ignoring_case(p + at, sub)) {
                return at;
            }
        }
        return npos;
    } else {
        // memchr for the first byte, then a compare.
        while (at <= last) {
            const void* found = std::memchr(p + at, sub[0], last - at + 1);
            if (found == nullptr) {
                return npos;
            }
            at = static_cast<std::size_t>(static_cast<const char*>(found) - p);
            if (same_bytes(p + at + 1, sub.data() + 1, sub.size() - 1)) {
                return at;
            }
            ++at;
        }
        return npos;
    }
}

// The first byte position at or after `from` where `sub` (not empty) occurs, ignoring
// character boundaries.
std::size_t next_candidate(std::string_view text, std::string_view sub, std::size_t from,
                           bool ignore_case) {
    if (from > text.size() || text.size() - from < sub.size()) {
        return npos;
    }
    const std::size_t last = text.size() - sub.size();
    if (ignore_case) {
        return next_filtered_candidate<true>(text, sub, from, last);
    }
    if (sub.size() == 1) {
        const void* found = std::memchr(text.data() + from, sub[0], last - from + 1);
        return found == nullptr
                   ? npos
                   : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    }
    return next_filtered_candidate<false>(text, sub, from, last);
}

// The last byte position at or before `from` where `sub` (not empty) occurs wholly within
// `text`, ignoring character boundaries.
std::size_t previous_candidate(std::string_view text, std::string_view sub, std::size_t from,
                               bool ignore_case) {
    if (text.size() < sub.size()) {
        return npos;
    }
    std::size_t at = std::min(from, text.size() - sub.size());
    if (!ignore_case) {
        while (true) {
            const void* first = memrchr(text.data(), sub[0], at + 1);
            if (!first) {
                return npos;
            }
            at = static_cast<std::size_t>(static_cast<const char*>(first) - text.data());
            if (std::memcmp(text.data() + at, sub.data(), sub.size()) == 0) {
                return at;
            }
            if (at == 0) {
                return npos;
            }
            --at;
        }
    }
    // The first and last bytes filter the candidates, as forward, so that the whole compare is
    // rare.
    const char first = ascii_lower(sub.front());
    const char final = ascii_lower(sub.back());
    for (;; --at) {
        if (ascii_lower(text[at]) == first && ascii_lower(text[at + sub.size() - 1]) == final &&
            equal_ignoring_case(text.data() + at, sub)) {
            return at;
        }
        if (at == 0) {
            return npos;
        }
    }
}

// Walks the occurrences of `sub` (not empty) that begin on a character start, left to right
// without overlap, from byte position `from`.
class Occurrences {
  public:
    Occurrences(std::string_view text, std::string_view sub, std::size_t from, bool ignore_case)
        : text_(text), sub_(sub), from_(from), ignore_case_(ignore_case), boundaries_(text) {}

    /// The next occurrence's byte position, or npos.
    std::size_t next() {
        std::size_t at = next_candidate(text_, sub_, from_, ignore_case_);
        while (at != npos && !boundaries_.starts_character(at)) {
            at = next_candidate(text_, sub_, at + 1, ignore_case_);
        }
        from_ = at == npos ? text_.size() : at + sub_.size();
        return at;
    }

  private:
    std::string_view text_;
    std::string_view sub_;
    std::size_t from_;
    bool ignore_case_;
    ForwardBoundaries boundaries_;
};

// Positions below 1 count as byte 1; the result is 0-based.
std::size_t first_byte(int start) {
    return static_cast<std::size_t>(std::max(start, 1) - 1);
}

// Maps full-width characters to half-width while reading a number's bytes.
class HalfWidthReader {
  public:
    explicit HalfWidthReader(std::string_view text) : text_(text) {}

    /// The current character as half-width ASCII, or 0 at the end or on another character.
    char peek() const {
        if (at_ >= text_.size()) {
            return 0;
        }
        const auto lead = static_cast<unsigned char>(text_[at_]);
        if (lead < 0x80) {
            return text_[at_];
        }
        if (at_ + 1 >= text_.size()) {
            return 0;
        }
        const auto trail = static_cast<unsigned char>(text_[at_ + 1]);
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            return static_cast<char>(trail - 0xA1 + 0x21);
        }
        if (lead == 0xA1 && trail == 0xA1) {
            return ' ';
        }
        return 0;
    }

    void advance() { at_ += is_high(text_, at_) ? 2 : 1; }

    void skip_white_space() {
        for (char c = peek(); c == ' ' || (c >= '\t' && c <= '\r'); c = peek()) {
            advance();
        }
    }

    /// Appends the run of decimal digits to `out`; false when there is none.
    bool take_digits(std::string& out) {
        const std::size_t before = out.size();
        for (char c = peek(); c >= '0' && c <= '9'; c = peek()) {
            out += c;
            advance();
        }
        return out.size() > before;
    }

    bool take_sign(std::string& out) {
        const char c = peek();
        if (c != '+' && c != '-') {
            return false;
        }
        if (c == '-') {
            out += c;
        }
        advance();
        return true;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

int find_text(std::string_view text, std::string_view sub, int start, bool ignore_case) {
    const std::size_t from = first_byte(start);
    if (from >= text.size()) {
        return -1;
    }
    if (sub.empty()) {
        return 1;
    }
    const std::size_t at = Occurrences(text, sub, from, ignore_case).next();
    return at == npos ? -1 : static_cast<int>(at + 1);
}

int find_text_last(std::string_view text, std::string_view sub, std::optional<int> start,
                   bool ignore_case) {
    if (start && *start <= 1) {
        return -1;
    }
    const std::size_t limit =
        start ? std::min(static_cast<std::size_t>(*start - 1), text.size()) : text.size();
    if (sub.empty()) {
        return limit > 0 ? 1 : -1;
    }
    const std::string_view part = text.substr(0, limit);
    BackwardBoundaries boundaries(text);
    std::size_t at = previous_candidate(part, sub, npos, ignore_case);
    while (at != npos && !boundaries.starts_character(at)) {
        at = at == 0 ? npos : previous_candidate(part, sub, at - 1, ignore_case);
    }
    return at == npos ? -1 : static_cast<int>(at + 1);
}

TextArray split_text(std::string_view text, std::string_view separator,
                     std::optional<int> max_count) {
    TextArray pieces;
    const std::size_t most =
        max_count ? static_cast<std::size_t>(std::max(*max_count, 0)) : text.size() + 1;
    if (text.empty() || most == 0) {
        return pieces;
    }
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    Occurrences separators(text, separator, 0, false);
    std::size_t piece_start = 0;
    for (std::size_t at = separators.next(); at != npos && pieces.size() < most;
         at = separators.next()) {
        pieces.emplace_back(text.substr(piece_start, at - piece_start));
        piece_start = at + separator.size();
    }
    if (piece_start < text.size() && pieces.size() < most) {
        pieces.emplace_back(text.substr(piece_start));
    }
    return pieces;
}

Text text_left(std::string_view text, int count) {
    if (count <= 0) {
        return {};
    }
    return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text text_right(std::string_view text, int count) {
    if (count <= 0) {
        return {};
    }
    const std::size_t width = std::min(static_cast<std::size_t>(count), text.size());
    return Text(text.substr(text.size() - width));
}

Text text_mid(std::string_view text, int position, int count) {
    if (position < 1 || static_cast<std::size_t>(position) > text.size() || count <= 0) {
        return {};
    }
    return Text(
        text.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(count)));
}

int text_byte_length(std::string_view text) {
    return static_cast<int>(text.size());
}

namespace {

// Changes the single-byte characters by `change`; a double-byte character is skipped whole.
template <typename Change>
Text change_letters(std::string_view text, Change change) {
    Text result(text);
    for (std::size_t at = 0; at < result.size();) {
        if (static_cast<unsigned char>(result[at]) >= 0x80) {
            at += 2;
        } else {
            result[at] = change(result[at]);
            ++at;
        }
    }
    return result;
}

} // namespace

Text to_lower(std::string_view text) {
    return change_letters(text, ascii_lower);
}

Text to_upper(std::string_view text) {
    return change_letters(text, ascii_upper);
}

Text trim_spaces(std::string_view text) {
    constexpr std::string_view full_width_space = "\xA1\xA1";
    std::size_t begin = 0;
    while (true) {
        if (begin < text.size() && text[begin] == ' ') {
            ++begin;
        } else if (text.substr(begin, 2) == full_width_space) {
            begin += 2;
        } else {
            break;
        }
    }
    // The end is trimmed only by whole characters, so a trailing byte pair A1 A1 whose first
    // byte ends the character before it stays.
    BackwardBoundaries boundaries(text);
    std::size_t end = text.size();
    while (end > begin) {
        if (text[end - 1] == ' ' && boundaries.starts_character(end - 1)) {
            --end;
        } else if (end - begin >= 2 && text.substr(end - 2, 2) == full_width_space &&
                   boundaries.starts_character(end - 2)) {
            end -= 2;
        } else {
            break;
        }
    }
    return Text(text.substr(begin, end - begin));
}

Text replace_text(std::string_view text, std::string_view find, std::string_view replacement,
                  std::optional<int> start, std::optional<int> count, bool case_sensitive) {
    const std::size_t from = first_byte(start.value_or(1));
    if (find.empty() || from >= text.size() || (count && *count <= 0)) {
        return Text(text);
    }
    Occurrences occurrences(text, find, from, !case_sensitive);
    std::size_t at = occurrences.next();
    if (at == npos) {
        return Text(text);
    }
    Text result;
    result.reserve(text.size());
    std::size_t copied = 0;
    int replaced = 0;
    while (at != npos && (!count || replaced < *count)) {
        result.append(text.substr(copied, at - copied));
        result.append(replacement);
        copied = at + find.size();
        ++replaced;
        at = occurrences.next();
    }
    result.append(text.substr(copied));
    return result;
}

Text text_from_char(int code) {
    const char byte = static_cast<char>(code);
    return byte == 0 ? Text() : Text(1, byte);
}

Text text_of_spaces(int count) {
    return count <= 0 ? Text() : Text(static_cast<std::size_t>(count), ' ');
}

Text repeat_text(int count, std::string_view text) {
    Text result;
    if (count <= 0) {
        return result;
    }
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        result.append(text);
    }
    return result;
}

int to_int(std::string_view text) {
    HalfWidthReader reader(text);
    reader.skip_white_space();
    std::string digits;
    reader.take_sign(digits);
    if (!reader.take_digits(digits)) {
        return 0;
    }
    // Too many digits for an int reads as the nearest int, never as overflow.
    long long value = 0;
    const bool negative = digits[0] == '-';
    for (const char c : std::string_view(digits).substr(negative ? 1 : 0)) {
        value = std::min(value * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int>(
        std::clamp(value, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

double to_number(std::string_view text) {
    HalfWidthReader reader(text);
    reader.skip_white_space();
    std::string number;
    reader.take_sign(number);
    bool has_digits = reader.take_digits(number);
    if (reader.peek() == '.') {
        number += '.';
        reader.advance();
        has_digits = reader.take_digits(number) || has_digits;
    }
    if (!has_digits) {
        return 0;
    }
    if (reader.peek() == 'e' || reader.peek() == 'E') {
        std::string exponent = "e";
        reader.advance();
        reader.take_sign(exponent);
        if (reader.take_digits(exponent)) {
            number += exponent;
        }
    }
    // A whole number of up to 15 digits is exact in a double, so it is read directly: the value
    // that strtod gives, at a fraction of its cost (a score's goals are such numbers).
    constexpr std::size_t exact_digits = 15;
    const bool negative = number.front() == '-';
    if (number.find_first_of(".e") == std::string::npos &&
        number.size() - (negative ? 1 : 0) <= exact_digits) {
        long long whole = 0;
        for (const char digit : std::string_view(number).substr(negative ? 1 : 0)) {
            whole = whole * 10 + (digit - '0');
        }
        const auto value = static_cast<double>(whole);
        return negative ? -value : value;
    }
    // Read in the C locale: Qt sets the user's locale, whose decimal separator may differ.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(number.c_str(), nullptr, c_locale);
}

Text to_text(int value) {
    return std::to_string(value);
}

Text to_text(double value) {
    // The same form as "%.13g", but free of the locale's decimal separator.
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    return Text(buffer, end);
}

Text to_text(const ByteSet& bytes) {
    return bytes_read_value(bytes);
}

} // namespace platform
