// The code page 936 (GBK) tables of the converter, generated at build time from iconv's CP936.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

constexpr int gbk_first_lead = 0x81;
constexpr int gbk_last_lead = 0xFE;

/// Flat tables, so that a conversion is one lookup per character.
struct GbkTables {
    /// The character of each single byte; U+FFFD for a lead byte and for bytes GBK leaves out.
    std::array<char16_t, 256> single;
    /// The character of each lead and second byte, at (lead - 0x81) * 256 + second: U+FFFD for
    /// an undefined pair, 0 where the second byte cannot follow a lead.
    std::array<char16_t, (gbk_last_lead - gbk_first_lead + 1) * 256> pairs;
    /// The GBK code of each UTF-16 unit: one byte below 0x100, else lead * 256 + second; "?" for
    /// characters that GBK cannot hold and for surrogates.
    std::array<std::uint16_t, 65536> encode;
};

/// The tables as glibc's iconv gave them on the build machine: asking iconv for them took about
/// 90,000 one-character calls, too slow for the viewer's start-up.
extern const GbkTables gbk_tables;

} // namespace platform
