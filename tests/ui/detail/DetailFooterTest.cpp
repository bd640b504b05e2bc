#include "core/base/FakeClock.h"
#include "core/model/TodoWithCategory.h"
#include "ui/detail/DetailBottomWidgets.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tarnwick;

// The info line words only the times an item has: a time of 0 (the sample tasks are stored
// without a creation time) is left out instead of being worded as 1 January 1970.
TEST(DetailFooterTest, LeavesOutTimesThatAreNotSet)
{
    const qint64 now = QDateTime(QDate(2025, 3, 12), QTime(15, 0)).toMSecsSinceEpoch();
    FakeClock clock(now);
    Clock::setInstance(&clock);
    const qint64 earlier = now - 3 * 3600 * 1000; // "12:00" today
    struct Row
    {
        qint64 generated;
        qint64 complete;
        qint64 completed;
        QString left;
    } const rows[] = {
        { 0, 0, 0, QString() },
        { earlier, 0, 0, QStringLiteral("创建于·12:00") },
        { 0, 1, earlier, QStringLiteral("完成于·12:00") },
        { earlier, 1, 0, QStringLiteral("创建于·12:00") },
        { earlier, 1, earlier, QStringLiteral("创建于·12:00  |  完成于·12:00") },
    };
    DescBottomBarWidget footer;
    for (const Row &row : rows) {
        TodoWithCategory item;
        item.todo.type = 1;
        item.todo.generateTime = row.generated;
        item.todo.complete = row.complete;
        item.todo.completeTime = row.completed;
        footer.setItem(item);
        EXPECT_EQ(footer.leftText(), row.left)
            << row.generated << " " << row.complete << " " << row.completed;
    }
    Clock::setInstance(nullptr);
}
