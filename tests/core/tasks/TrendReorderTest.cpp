#include "core/tasks/TrendReorder.h"
#include "core/toolkit/GenerateUtil.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

using namespace tarnwick;

// The new key lies between the new neighbours, pushing the rows after the drop when they are too close.
TEST(TrendReorderTest, ExamplesTable)
{
    constexpr qint64 S = 12000;
    struct Case
    {
        QList<qint64> trends;
        int gap;
        qint64 newTrend;
        QList<int> pushed;
    } cases[] = {
        {{100, 30000, 60000}, 1, 15050, {}}, // last row between the first two
        {{100, 30000, 60000}, 3, 60000 + S, {}}, // first row to the bottom
        {{100, 30000, 60000}, 0, 100 - S, {}}, // last row to the top
        {{500}, 0, 500 - S, {}}, // a group of one row
        {{500}, 1, 500 + S, {}},
        {{10, 12, 40}, 1, 11, {}}, // room for exactly one key
        {{5, 10, 11, 11, 12}, 2, 10 + S / 2, {2, 3, 4}}, // a run of close rows moves up together
        {{5, 10, 10, 30000}, 2, 10 + S / 2, {2}}, // equal neighbours push too
        {{-3, 0, 50}, 1, -1, {}}, // the mean truncates toward zero
    };
    for (const Case &c : cases) {
        const TrendReorder::Plan plan = TrendReorder::plan(c.trends, c.gap, S);
        EXPECT_EQ(plan.newTrend, c.newTrend) << c.gap;
        EXPECT_EQ(plan.pushed, c.pushed) << c.gap;
    }
}

// A pushed row never ends at or above the next row it did not push: the run goes on while the
// next row lies below the pushed key, so the shown order stays the dropped order.
TEST(TrendReorderTest, PushKeepsLaterRowsAfterPushedOnes)
{
    constexpr qint64 S = 10000;
    const QList<qint64> trends{10, 11, 14, 9000, 50000};
    const TrendReorder::Plan plan = TrendReorder::plan(trends, 1, S);
    EXPECT_EQ(plan.pushed, (QList<int>{1, 2, 3}));
    QList<qint64> after = trends;
    for (int i : plan.pushed) {
        after[i] += S;
    }
    EXPECT_LT(trends[0], plan.newTrend);
    for (int i = 1; i + 1 < after.size(); ++i) {
        EXPECT_LT(after[i], after[i + 1]) << i;
    }
    EXPECT_LT(plan.newTrend, after[1]);
}

// Keys at the edge of the 64-bit range saturate instead of wrapping round.
TEST(TrendReorderTest, ExtremeKeysDoNotOverflow)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_EQ(TrendReorder::plan({max - 5}, 1, 15000).newTrend, max);
    EXPECT_EQ(TrendReorder::plan({min + 5}, 0, 15000).newTrend, min);
    EXPECT_EQ(TrendReorder::plan({max - 10, max, max}, 1, 15000).newTrend, max - 5);
    EXPECT_EQ(TrendReorder::plan({max - 1, max, max}, 1, 15000).newTrend, max);
}

// New order keys are spaced by 10000 to 19999 and new colours are opaque 8-digit hex texts.
TEST(TrendReorderTest, GeneratedStepsAndColours)
{
    for (int i = 0; i < 200; ++i) {
        const qint64 step = GenerateUtil::generateTrendDelta();
        EXPECT_GE(step, 10000);
        EXPECT_LE(step, 19999);
    }
    const QString colour = GenerateUtil::generateCategoryColorStr();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ff[0-9a-f]{6}$")).match(colour).hasMatch()) << colour.toStdString();
}
