// glibc's iconv as the reference converter: the fuzz targets compare our code-page tables and
// decoders with it wherever iconv takes the whole input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// `input` converted from the encoding `from` to `to`; none when iconv refuses any of it.
std::optional<std::string> iconv_convert(const char* to, const char* from, std::string_view input);
