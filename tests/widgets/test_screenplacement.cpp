/*
 * Checks where fitOnScreen puts one fixed window as the available area changes, one table row per
 * area.
 */
#include "ScreenPlacement.h"

#include <gtest/gtest.h>

struct PlacementCase
{
    const char *what;
    // Need not start at 0,0: a panel or a second screen shifts its origin.
    QRect available;
    QPoint expected;
};

class Placement : public testing::TestWithParam<PlacementCase>
{
};

// The window of 548 × 318 wants to open at 192,107.
TEST_P(Placement, OwnPlaceWhenItFitsElseJustEnoughToFit)
{
    EXPECT_EQ(fitOnScreen(QPoint(192, 107), QSize(548, 318), GetParam().available), GetParam().expected)
        << GetParam().what;
}

// The exact fit is 192 + 548 = 740 by 107 + 318 = 425. At 640 × 400 the corner moves back to 640 -
// 548 = 92 and 400 - 318 = 82. At 400 × 300 that would be negative, so the area's own corner wins.
INSTANTIATE_TEST_SUITE_P(
    ScreenPlacement, Placement,
    testing::Values(
        PlacementCase{"fits on a 1024 × 768 screen", QRect(0, 0, 1024, 768), QPoint(192, 107)},
        PlacementCase{"exactly fits", QRect(0, 0, 740, 425), QPoint(192, 107)},
        PlacementCase{"1280 wide at twice the scale: moved left", QRect(0, 0, 640, 400), QPoint(92, 82)},
        PlacementCase{"a panel at the top: moved down", QRect(0, 120, 1024, 648), QPoint(192, 120)},
        PlacementCase{"a second screen on the right", QRect(1024, 0, 800, 600), QPoint(1024, 107)},
        PlacementCase{"smaller than the window: top-left corner inside", QRect(0, 0, 400, 300),
                      QPoint(0, 0)}));
