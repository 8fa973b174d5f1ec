/*
 * Checks that the cursor helpers cope without a usable window or a video system.
 */
#include <gtest/gtest.h>

#include "engine/core/simMouse.h"
#include "platform/window/platformCursor.h"
#include "platform/window/platformWindow.h"

TEST(MouseCursor, NoWindowIsNeverUnderTheCursor) {
    EXPECT_FALSE(simMouse::isOverWindow(nullptr));
    platformWindow notCreated;
    EXPECT_FALSE(simMouse::isOverWindow(&notCreated));
}

TEST(MouseCursor, WithoutVideoTheCursorReadsTheOrigin) {
    platformCursor::setScreenPosition(200, 200);  // nothing to move without a video system
    // Starting at -1 shows that the zeros were written by the call.
    int x = -1, y = -1;
    platformCursor::getScreenPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}
