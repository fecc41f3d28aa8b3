#include "platform/bytes.h"
#include "tests/support/hex.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Bytes, FromText) {
    EXPECT_EQ(to_bytes("ab"), hex_bytes("61 62"));
    EXPECT_EQ(to_bytes(""), ByteSet{});
    EXPECT_EQ(bytes_length(hex_bytes("00 01 00")), 3);
    EXPECT_EQ(bytes_length(ByteSet{}), 0);
}

TEST(Bytes, CutsClipAtTheEnd) {
    const ByteSet data = hex_bytes("01 02 03 00 05");
    const struct {
        const char* name;
        ByteSet actual;
        ByteSet expected;
    } cases[] = {
        {"left", bytes_left(data, 2), hex_bytes("01 02")},
        {"left beyond the length", bytes_left(data, 9), data},
        {"left of zero", bytes_left(data, 0), {}},
        {"left negative", bytes_left(data, -1), {}},
        {"mid", bytes_mid(data, 2, 3), hex_bytes("02 03 00")},
        {"mid clipped at the end", bytes_mid(data, 4, 8192), hex_bytes("00 05")},
        {"mid past the end", bytes_mid(data, 6, 1), {}},
        {"mid at start 0", bytes_mid(data, 0, 1), {}},
        {"mid count of zero", bytes_mid(data, 1, 0), {}},
        {"mid of the empty set", bytes_mid({}, 1, 8192), {}},
        {"zero bytes", zero_bytes(3), hex_bytes("00 00 00")},
        {"no zero bytes", zero_bytes(0), {}},
        {"negative zero bytes", zero_bytes(-4), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Bytes, ReadValueStopsAtTheFirstZeroByte) {
    EXPECT_EQ(bytes_read_value(hex_bytes("D6 D0 00 61")), hex_text("D6 D0"));
    EXPECT_EQ(bytes_read_value(hex_bytes("61 62")), "ab");
    EXPECT_EQ(bytes_read_value(hex_bytes("00 61")), "");
    EXPECT_EQ(bytes_read_value(ByteSet{}), "");
}

TEST(Bytes, FromMemoryCopies) {
    const char buffer[] = "ab\0c";
    EXPECT_EQ(bytes_from_memory(buffer, 4), hex_bytes("61 62 00 63"));
    EXPECT_EQ(bytes_from_memory(buffer, 0), ByteSet{});
    EXPECT_EQ(bytes_from_memory(nullptr, 0), ByteSet{});
}
