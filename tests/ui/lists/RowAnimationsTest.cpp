#include "core/base/FakeClock.h"
#include "ui/toolkit/RowAnimations.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tarnwick;

// Progress runs from 0 to 1 over the duration, eased, and stays at rest from the end on (also
// for a clock that went back); the arrow ends on the new state's angle from the other one.
TEST(RowAnimationsTest, ProgressAndArrowAngleAtAGivenTime)
{
    struct Case
    {
        qint64 elapsed;
        double progress;
    };
    for (const Case &c : { Case { 0, 0.0 }, Case { 150, 0.5 }, Case { 300, 1.0 }, Case { 1000, 1.0 }, Case { -5, 1.0 } }) {
        EXPECT_DOUBLE_EQ(RowAnimations::eased(c.elapsed, 300), c.progress) << c.elapsed;
    }
    EXPECT_LT(RowAnimations::eased(60, 300), 0.2);
    EXPECT_GT(RowAnimations::eased(240, 300), 0.8);
    EXPECT_DOUBLE_EQ(RowAnimations::arrowAngle(true, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(RowAnimations::arrowAngle(true, 1.0), 90.0);
    EXPECT_DOUBLE_EQ(RowAnimations::arrowAngle(false, 0.0), 90.0);
    EXPECT_DOUBLE_EQ(RowAnimations::arrowAngle(false, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(RowAnimations::arrowAngle(false, 0.5), 45.0);
}

// Only a started row animates; once its time is over its entry is gone, the viewport had its
// last repaint and no frame is scheduled any more.
TEST(RowAnimationsTest, NothingAnimatesAfterTheDuration)
{
    ScopedFakeClock clock(1000);
    QWidget viewport;
    RowAnimations arrows(200);
    arrows.setViewport(&viewport);
    EXPECT_FALSE(arrows.isRunning());
    EXPECT_EQ(clock->pendingTimers(), 0);

    arrows.start(QStringLiteral("a"));
    EXPECT_TRUE(arrows.isAnimating(QStringLiteral("a")));
    EXPECT_FALSE(arrows.isAnimating(QStringLiteral("b")));
    EXPECT_DOUBLE_EQ(arrows.progress(QStringLiteral("a")), 0.0);
    EXPECT_DOUBLE_EQ(arrows.progress(QStringLiteral("b")), 1.0);
    clock->advance(100);
    EXPECT_DOUBLE_EQ(arrows.progress(QStringLiteral("a")), 0.5);
    EXPECT_TRUE(arrows.isRunning());
    clock->advance(120);
    EXPECT_FALSE(arrows.isAnimating(QStringLiteral("a")));
    EXPECT_FALSE(arrows.isRunning());
    EXPECT_EQ(clock->pendingTimers(), 0);
}
