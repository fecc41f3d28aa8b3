// Code-page conversion of answer bodies: UTF-8 to GBK texts through UTF-16 and the converter.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <optional>

namespace http {

using platform::ByteSet;
using platform::Text;

/// An answer body (UTF-8, read up to its first zero byte) as a GBK text; invalid sequences and
/// characters GBK cannot hold take the converter's substitutes. Empty when nothing converts.
Text utf8_to_gbk(const ByteSet& source);

/// The text of `source` in `code_page` (up to its first zero byte) as UTF-16 code units, low byte
/// first, the terminating zero unit included; empty when there is nothing to convert.
ByteSet multibyte_to_utf16(const ByteSet& source, unsigned code_page);

/// `utf16_to_text` with code page 936.
Text utf16_to_gbk(const ByteSet& source);

/// UTF-16 code units (up to the first zero unit) as a text in `code_page`, 0 when omitted.
Text utf16_to_text(const ByteSet& source, std::optional<unsigned> code_page = std::nullopt);

/// UTF-16 code units (up to the first zero unit) as the bytes of `code_page`, without a
/// terminator; empty when there is nothing to convert.
ByteSet utf16_to_multibyte(const ByteSet& source, unsigned code_page);

/// The address of the first byte of `bytes`, which must not be empty; valid while `bytes` is
/// neither changed nor freed.
const std::uint8_t* bytes_data_ptr(const ByteSet& bytes);
std::uint8_t* bytes_data_ptr(ByteSet& bytes);

/// As `bytes_data_ptr`, and null for the empty byte set.
const std::uint8_t* bytes_data_ptr_or_null(const ByteSet& bytes);
std::uint8_t* bytes_data_ptr_or_null(ByteSet& bytes);

} // namespace http
