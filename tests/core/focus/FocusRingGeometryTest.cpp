#include "core/focus/FocusRingGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;

// The ring takes the tighter of its two bounds for the window's shape and never goes negative;
// the arc starts at the top, turned back by the cap's angle.
TEST(FocusRingGeometryTest, RadiusAndStartAngle)
{
    const struct
    {
        QSizeF area;
        bool portrait;
        double radius;
    } cases[] = {
        { { 1000, 700 }, false, 240 }, // 0.4 × (700 − 100)
        { { 500, 700 }, false, 104 }, // 0.4 × (500 − 240)
        { { 500, 900 }, true, 200 }, // 0.4 × 500
        { { 600, 600 }, true, 160 }, // 0.4 × (600 − 200)
        { { 100, 90 }, false, 0 },
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(FocusRingGeometry::radius(c.area, c.portrait), c.radius)
            << c.area.width() << "x" << c.area.height();
    }
    EXPECT_NEAR(FocusRingGeometry::startAngleDegrees(108),
        -90 - std::asin(16.0 / 200) * 180 / 3.141592653589793, 1e-9);
    EXPECT_DOUBLE_EQ(FocusRingGeometry::startAngleDegrees(8), -180);
}

// The immersive time stays inside the page, at 0 where the page is narrower than 400 or lower
// than 120.
TEST(FocusRingGeometryTest, ImmersivePositionStaysInside)
{
    EXPECT_EQ(FocusRingGeometry::immersivePosition({ 300, 100 }, 0.9, 0.9), QPointF(0, 0));
    EXPECT_EQ(FocusRingGeometry::immersivePosition({ 1400, 920 }, 0.5, 0.25), QPointF(500, 200));
}
