#include "core/focus/FocusHistoryManualRecordDraft.h"

#include <gtest/gtest.h>

using namespace tarnwick;

// A new start pushes an end that is not after it to 25 minutes later, capped at 23:59; an end
// after it stays; an end picked is taken as it is.
TEST(FocusHistoryManualRecordDraftTest, PickingTimesKeepsTheEndAfterTheStart)
{
    struct Case
    {
        QTime end, newStart, expectedEnd;
    };
    const QList<Case> cases {
        { QTime(23, 40), QTime(23, 50), QTime(23, 59) },
        { QTime(10, 30), QTime(10, 0), QTime(10, 30) },
        { QTime(10, 0), QTime(10, 0), QTime(10, 25) },
        { QTime(9, 0), QTime(11, 45), QTime(12, 10) },
        { QTime(0, 0), QTime(23, 34), QTime(23, 59) },
    };
    for (const Case &c : cases) {
        FocusHistoryManualRecordDraft d;
        d.end = c.end;
        d.pickStart(c.newStart);
        EXPECT_EQ(d.start, c.newStart);
        EXPECT_EQ(d.end, c.expectedEnd) << c.newStart.toString().toStdString();
    }
    FocusHistoryManualRecordDraft d;
    d.start = QTime(12, 0);
    d.pickEnd(QTime(8, 0));
    EXPECT_EQ(d.end, QTime(8, 0));
}

// Opening at 23:50 proposes 00:15, which saving refuses; the same time twice is refused; one
// minute is enough.
TEST(FocusHistoryManualRecordDraftTest, SavingNeedsAnEndAfterTheStart)
{
    const QDate day(2026, 3, 10);
    FocusHistoryManualRecordDraft late = FocusHistoryManualRecordDraft::initial(QTime(23, 50, 31));
    EXPECT_EQ(late.start, QTime(23, 50));
    EXPECT_EQ(late.end, QTime(0, 15));
    EXPECT_FALSE(late.save(day));

    FocusHistoryManualRecordDraft d;
    d.start = QTime(9, 0);
    d.end = QTime(9, 0);
    EXPECT_FALSE(d.save(day));
    d.end = QTime(9, 1);
    d.tomatoType = TomatoType::forward;
    d.todoIndexId = QStringLiteral("todo");
    const auto saved = d.save(day);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->start, QDateTime(day, QTime(9, 0)));
    EXPECT_EQ(saved->end, QDateTime(day, QTime(9, 1)));
    EXPECT_EQ(saved->tomatoType, TomatoType::forward);
    EXPECT_EQ(saved->todoIndexId, std::optional<QString>(QStringLiteral("todo")));
}
