/*
 * Checks centred_position for a window of 860 by 516 on several screen sizes, comparing left and
 * top with half the free space.
 */
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(CentredPosition, HalvesTheFreeMarginsTowardZero) {
    struct Case {
        const char* name;
        int screen_width;
        int screen_height;
        WindowPosition expected;
    };
    // 1365 - 860 = 505 gives 252. 859 - 860 = -1 gives 0, where rounding down would give -1.
    static const Case cases[] = {
        {"full HD", 1920, 1080, {530, 282}},
        {"odd margins drop the half pixel", 1365, 767, {252, 125}},
        {"narrower and lower than the window", 800, 400, {-30, -58}},
        {"one pixel narrower rounds toward zero", 859, 517, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPosition position = centred_position(c.screen_width, c.screen_height, 860, 516);
        EXPECT_EQ(position.left, c.expected.left);
        EXPECT_EQ(position.top, c.expected.top);
    }
}

} // namespace
