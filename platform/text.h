// The platform's text operations on GBK texts: search, split, cut, case, trim, replace, numbers.
//
// Searches, splits, replaces and case changes step over a double-byte character (a byte of 0x80
// or above and the byte after it) as one unit and never begin a match on its second byte; left,
// right and mid count bytes and may cut a character in two. Characters are always counted from
// byte 1, whatever position a search starts at. Every operation is linear in its input.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string_view>

namespace platform {

/// 1-based position of the first occurrence of `sub` beginning at or after byte max(start, 1);
/// -1 when there is none or `start` lies beyond the last byte. An empty `sub` gives 1 when the
/// searched part is not empty. `ignore_case` folds the ASCII letters only.
int find_text(std::string_view text, std::string_view sub, int start = 1, bool ignore_case = false);

/// 1-based position of the last occurrence lying wholly within bytes 1 to start - 1 (the whole
/// text when `start` is omitted or start - 1 is the length or more); -1 when there is none and
/// always when `start` is 1 or less. An empty `sub` gives 1 when that part is not empty.
int find_text_last(std::string_view text, std::string_view sub,
                   std::optional<int> start = std::nullopt, bool ignore_case = false);

/// The pieces between separators, left to right without overlap: an empty piece between two
/// separators is kept, the piece after the last separator only when it is not empty; an empty
/// text gives no piece and an empty separator the whole text as one piece. `max_count`, when
/// given, keeps at most that many pieces.
TextArray split_text(std::string_view text, std::string_view separator,
                     std::optional<int> max_count = std::nullopt);

/// The first min(count, length) bytes; empty for a count of 0 or less.
Text text_left(std::string_view text, int count);
/// The last min(count, length) bytes; empty for a count of 0 or less.
Text text_right(std::string_view text, int count);
/// `count` bytes from 1-based `position`, clipped at the end; empty when the position lies
/// outside the text or the count is 0 or less.
Text text_mid(std::string_view text, int position, int count);
int text_byte_length(std::string_view text);

/// A-Z to a-z; double-byte characters are left alone.
Text to_lower(std::string_view text);
/// a-z to A-Z; double-byte characters are left alone, also a lone lead byte at the end.
Text to_upper(std::string_view text);
/// Removes ASCII spaces and full-width spaces (A1 A1) at both ends; tabs, CR and LF stay.
Text trim_spaces(std::string_view text);

/// A copy with the occurrences of `find` replaced, left to right without overlaps, beginning
/// with the occurrence at or after byte `start` (1 when omitted) and at most `count` of them
/// (all when omitted). An empty `find` replaces nothing.
Text replace_text(std::string_view text, std::string_view find, std::string_view replacement,
                  std::optional<int> start = std::nullopt, std::optional<int> count = std::nullopt,
                  bool case_sensitive = true);

/// The one-byte text of `code`; the empty text for 0.
Text text_from_char(int code);
/// `count` ASCII spaces; empty for 0 or less.
Text text_of_spaces(int count);
/// `text` repeated `count` times; empty for 0 or less.
Text repeat_text(int count, std::string_view text);

/// Full-width characters mapped to half-width, leading white space skipped, an optional sign,
/// then the decimal digits up to the first other byte; 0 when there is no digit.
int to_int(std::string_view text);
/// As `to_int`, reading the leading decimal number (fraction and exponent included).
double to_number(std::string_view text);

/// Decimal digits ("%d").
Text to_text(int value);
/// The "%.13g" form.
Text to_text(double value);
/// The bytes up to the first zero byte.
Text to_text(const ByteSet& bytes);

} // namespace platform
