/*
 * Checks one-based access to a text array, and that an index outside it ends the program with exit
 * code 1 and a message.
 */
#include "platform/runtime_error.h"
#include "platform/types.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextArrayAt, ReadsOneBasedIndexes) {
    const TextArray items{"a", "b"};
    EXPECT_EQ(text_array_at(items, 1), "a");
    EXPECT_EQ(text_array_at(items, 2), "b");
}

TEST(TextArrayAtDeathTest, IndexOutsideTheArrayEndsTheProgram) {
    const TextArray items{"a"};
    // EXPECT_EXIT runs the call in a child process, so the test itself goes on.
    EXPECT_EXIT(text_array_at(items, 0), testing::ExitedWithCode(1), "array index out of range");
    EXPECT_EXIT(text_array_at(items, 2), testing::ExitedWithCode(1), "array index out of range");
    EXPECT_EXIT(text_array_at(TextArray{}, 1), testing::ExitedWithCode(1), "out of range");
}
