// Builds texts and byte sets from hex dumps, so that tests can spell GBK and UTF-8 bytes.
#pragma once

#include "platform/types.h"

#include <string_view>

/// "D6 D0 61" -> the bytes D6 D0 61; spaces between the pairs are optional.
platform::ByteSet hex_bytes(std::string_view hex);
platform::Text hex_text(std::string_view hex);
/// The bytes as upper-case pairs separated by single spaces.
std::string to_hex(std::string_view bytes);
std::string to_hex(const platform::ByteSet& bytes);
