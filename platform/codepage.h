// The code-page converter: the contracts of the Windows converters for code pages 65001 (UTF-8),
// 936 (GBK) and 0 (the default ANSI code page, which is 936 here).
//
// UTF-16 travels as char16_t code units. Invalid UTF-8 becomes U+FFFD; a character that code page
// 936 cannot hold becomes "?". An unknown code page makes every call give 0.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned code_page_default = 0;
constexpr unsigned code_page_gbk = 936;
constexpr unsigned code_page_utf8 = 65001;

/// With `source_length` -1 the source runs up to and including its first zero byte, and the
/// terminator counts in the result. With `out_size` 0 it returns the number of code units needed;
/// otherwise it writes at most `out_size` units and returns the number written (0 when they do
/// not fit).
int MultiByteToWideChar(unsigned code_page, std::uint32_t flags, const char* source,
                        int source_length, char16_t* out, int out_size);

/// The reverse direction, with the same length rules. `default_char` and `used_default` are
/// accepted for the signature's sake; the replacement is always "?".
int WideCharToMultiByte(unsigned code_page, std::uint32_t flags, const char16_t* source,
                        int source_length, char* out, int out_size, const char* default_char,
                        int* used_default);

/// The number of code units before the first zero unit.
int lstrlenW(const char16_t* text);
