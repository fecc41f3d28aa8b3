// The code-page converter: the Windows converters' contracts for UTF-8, GBK and the default.
//
// The code pages are 65001 (UTF-8), 936 (GBK) and 0 (the default ANSI code page, which is 936
// here). UTF-16 travels as char16_t code units. Invalid UTF-8 becomes U+FFFD; a character that
// code page 936 cannot hold becomes "?". An unknown code page makes every call give 0.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr unsigned code_page_default = 0;
constexpr unsigned code_page_gbk = 936;
constexpr unsigned code_page_utf8 = 65001;

/// With `source_length` -1 the source runs up to and including its first zero byte, and the
/// terminator counts in the result. With `out_size` 0 it returns the number of code units needed;
/// otherwise it writes at most `out_size` units and returns the number written (0 when they do
/// not fit). Units of the buffer past the returned count may have been written over.
int MultiByteToWideChar(unsigned code_page, std::uint32_t flags, const char* source,
                        int source_length, char16_t* out, int out_size);

/// The reverse direction, with the same length rules. `default_char` and `used_default` are
/// accepted for the signature's sake; the replacement is always "?".
int WideCharToMultiByte(unsigned code_page, std::uint32_t flags, const char16_t* source,
                        int source_length, char* out, int out_size, const char* default_char,
                        int* used_default);

/// The number of code units before the first zero unit.
int lstrlenW(const char16_t* text);

/// The converters with every length in full, for sources past the int counts of the Windows
/// contract: `source_length` units are read, a zero unit among them converted like any other.
/// With `out_size` 0 the number of units needed; otherwise the number written, 0 when they do not
/// fit. An unknown code page gives 0.
std::size_t multibyte_to_wide_char(unsigned code_page, const char* source,
                                   std::size_t source_length, char16_t* out, std::size_t out_size);
std::size_t wide_char_to_multibyte(unsigned code_page, const char16_t* source,
                                   std::size_t source_length, char* out, std::size_t out_size);

/// The number of code units before the first zero unit among the first `limit` units of `text`;
/// `limit` when none of them is zero. Reads no unit past the limit.
std::size_t utf16_length(const char16_t* text, std::size_t limit);

/// The GBK bytes of `gbk` as UTF-16, as code page 936 decodes them: a byte pair that GBK does not
/// define, and a lead byte without its second byte, each become U+FFFD.
std::u16string gbk_to_utf16(std::string_view gbk);
/// The same into `out`, which has room for `gbk.size()` units (GBK never gives more units than
/// bytes); returns the number of units written.
std::size_t gbk_to_utf16(std::string_view gbk, char16_t* out);

/// The UTF-16 text as GBK, a character that code page 936 cannot hold becoming "?"; the result
/// ends before the first zero unit, since a `Text` never holds a zero byte.
Text gbk_from_utf16(std::u16string_view text);

/// The UTF-8 text as GBK, as `gbk_from_utf16` gives it; how source files spell GBK constants.
Text gbk_from_utf8(std::string_view utf8);

} // namespace platform
