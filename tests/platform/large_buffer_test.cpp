/*
 * Checks that reserve_bytes raises a buffer's capacity to at least the requested size without
 * changing its length or contents, for small and multi-megabyte buffers.
 */
#include "platform/large_buffer.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(LargeBuffer, MakesRoomAndKeepsTheContents) {
    constexpr std::size_t megabyte = std::size_t(1) << 20;
    const struct {
        const char* name;
        std::size_t size;
        std::size_t capacity;
    } cases[] = {
        {"empty, small room", 0, 100},
        {"small contents, small room", 3, 1000},
        {"small contents, large room", 3, 20 * megabyte},
        {"large contents, larger room", 9 * megabyte, 33 * megabyte},
        {"room already there", 100, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteSet bytes(c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            // The cast wraps the product, so the pattern repeats after 256 bytes: index 37 gives
            // 259, stored as 3.
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        }
        const ByteSet before = bytes;
        reserve_bytes(bytes, c.capacity);
        EXPECT_GE(bytes.capacity(), c.capacity);
        EXPECT_EQ(bytes, before);
    }
}
