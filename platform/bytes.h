// The platform's byte-set operations.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace platform {

/// The bytes of `text` without a terminator; empty for the empty text.
ByteSet to_bytes(std::string_view text);
int bytes_length(const ByteSet& bytes);
/// The first min(count, length) bytes; empty for 0 or less.
ByteSet bytes_left(const ByteSet& bytes, int count);
/// `count` bytes from 1-based `start`, clipped at the end; empty when `start` lies outside.
ByteSet bytes_mid(const ByteSet& bytes, int start, int count);
/// `count` zero bytes; empty for 0 or less.
ByteSet zero_bytes(int count);
/// Reads a text value: the bytes up to the first zero byte, or all of them.
Text bytes_read_value(const ByteSet& bytes);
/// A copy of `count` bytes at `address`; empty for 0 or less.
ByteSet bytes_from_memory(const void* address, int count);
std::uint32_t bit_or(std::initializer_list<std::uint32_t> values);

} // namespace platform
