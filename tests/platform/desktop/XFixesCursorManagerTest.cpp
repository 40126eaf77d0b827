// The pointer over the whole X display: nested hides, and nothing at all without X.
#include "TestDisplay.h"

#include "XFixesCursorManager.h"

TEST(XFixesCursorManagerTest, HidesAreNestedAndBalanced)
{
    REQUIRE_WINDOWS();
    XFixesCursorManager cursor;
    ASSERT_TRUE(cursor.isAvailable()) << "Xvfb has XFixes";

    cursor.hide();
    cursor.hide();
    cursor.unhide();
    EXPECT_TRUE(cursor.isHidden());
    cursor.unhide();
    EXPECT_FALSE(cursor.isHidden());
    cursor.unhide();
    EXPECT_FALSE(cursor.isHidden());
    cursor.hide();
    EXPECT_TRUE(cursor.isHidden());
    // Destroyed hidden: shows the pointer again on the way out.
}

TEST(XFixesCursorManagerTest, WithoutAnXServerDoesNothing)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    {
        XFixesCursorManager cursor;
        EXPECT_FALSE(cursor.isAvailable());
        cursor.hide();
        cursor.unhide();
        EXPECT_FALSE(cursor.isHidden());
    }
    qputenv("DISPLAY", display);
}
