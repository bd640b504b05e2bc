#include "core/entry/TimeSettingState.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
// Sunday 2025-03-09 at 14:20.
const QDateTime kNow(QDate(2025, 3, 9), QTime(14, 20));

Todo timedTask(int hour, int minute)
{
    Todo t;
    t.title = QStringLiteral("开会");
    t.dateYear = 2025;
    t.dateMonth = 3;
    t.dateDay = 12;
    t.timeHour = hour;
    t.timeMinute = minute;
    return t;
}

QString period(const Todo &t)
{
    return QStringLiteral("%1-%2-%3 %4:%5 → %6-%7-%8 %9:%10")
        .arg(t.dateYear)
        .arg(t.dateMonth)
        .arg(t.dateDay)
        .arg(t.timeHour)
        .arg(t.timeMinute)
        .arg(t.dateYear2)
        .arg(t.dateMonth2)
        .arg(t.dateDay2)
        .arg(t.timeHour2)
        .arg(t.timeMinute2);
}
} // namespace

// Confirming the sheet of an undated task gives it today's date, no time, and the repeat lists
// the sheet started from (weekdays, today's day of the month, today's date for a yearly rule),
// though it does not repeat; an existing task's lists stay as stored.
TEST(TimeSettingStateTest, ConfirmingAnUndatedTaskDatesItToday)
{
    Todo undated;
    undated.title = QStringLiteral("买菜");
    TimeSettingState untouched(undated, kNow);
    EXPECT_EQ(untouched.startDate(), kNow.date());
    const Todo t = untouched.result();
    EXPECT_EQ(QDate(int(t.dateYear), int(t.dateMonth), int(t.dateDay)), kNow.date());
    EXPECT_EQ(t.timeHour, -1);
    EXPECT_EQ(t.repeatMode, 0);
    EXPECT_EQ(t.selectedWeeks, QStringLiteral("[1,2,3,4,5]"));
    EXPECT_EQ(t.selectedMonths, QStringLiteral("[9]"));
    EXPECT_EQ(t.selectedYearsMonth, 3);
    EXPECT_EQ(t.selectedYearsDay, 9);
    EXPECT_EQ(t.title, undated.title);

    Todo weekly = timedTask(9, 0);
    weekly.repeatMode = 2;
    weekly.selectedWeeks = QStringLiteral("[6,7]");
    weekly.selectedMonths = QStringLiteral("[15]");
    const Todo kept = TimeSettingState(weekly, kNow).result();
    EXPECT_EQ(kept.selectedWeeks, QStringLiteral("[6,7]"));
    EXPECT_EQ(kept.selectedMonths, QStringLiteral("[15]"));
    EXPECT_EQ(kept.dateDay, 12);

    // A weekly rule left without a day is saved as none.
    TimeSettingState dayless(undated, kNow);
    TodoRepeatDto r = dayless.repeat();
    r.repeatMode = 2;
    r.selectedWeeks = {};
    dayless.setRepeat(r);
    EXPECT_EQ(dayless.result().repeatMode, 0);
}

// Switching to 时段 fills the period with defaults that stay within the day, also after 23:00
// and for a start at 23:xx.
TEST(TimeSettingStateTest, PeriodDefaults)
{
    const struct
    {
        Todo task;
        QTime now;
        QString expected;
    } rows[] = {
        { timedTask(10, 0), QTime(14, 20), QStringLiteral("2025-3-12 10:0 → 2025-3-12 11:0") },
        { timedTask(-1, -1), QTime(14, 20), QStringLiteral("2025-3-12 15:0 → 2025-3-12 16:0") },
        { timedTask(-1, -1), QTime(23, 30), QStringLiteral("2025-3-12 23:0 → 2025-3-12 23:59") },
        { timedTask(23, 15), QTime(9, 0), QStringLiteral("2025-3-12 23:15 → 2025-3-12 23:59") },
    };
    for (const auto &row : rows) {
        TimeSettingState s(row.task, QDateTime(kNow.date(), row.now));
        s.setPeriodMode(true, QDateTime(kNow.date(), row.now));
        EXPECT_EQ(period(s.result()), row.expected) << row.now.toString().toStdString();
        EXPECT_LE(s.result().timeHour, 23);
        EXPECT_LE(s.result().timeHour2, 23);
    }

    // An existing same-day period is kept; a reversed one gets an end one hour after the start.
    Todo kept = timedTask(9, 0);
    kept.dateYear2 = 2025;
    kept.dateMonth2 = 3;
    kept.dateDay2 = 12;
    kept.timeHour2 = 12;
    kept.timeMinute2 = 0;
    TimeSettingState s(kept, kNow);
    s.setPeriodMode(true, kNow);
    EXPECT_EQ(period(s.result()), QStringLiteral("2025-3-12 9:0 → 2025-3-12 12:0"));
    kept.timeHour = 12;
    kept.timeHour2 = 9;
    TimeSettingState reversed(kept, kNow);
    reversed.setPeriodMode(true, kNow);
    EXPECT_EQ(period(reversed.result()), QStringLiteral("2025-3-12 12:0 → 2025-3-12 13:0"));
}

// Start and end picks on a one-day period: a late start pushes the end, an early end is refused.
TEST(TimeSettingStateTest, PeriodTimePicks)
{
    Todo t = timedTask(22, 0);
    TimeSettingState s(t, kNow);
    s.setPeriodMode(true, kNow);
    s.pickStartTime(QTime(23, 15));
    EXPECT_EQ(s.endTime(), QTime(23, 59));
    EXPECT_FALSE(s.pickEndTime(QTime(23, 15)));
    EXPECT_EQ(s.endTime(), QTime(23, 59));
    EXPECT_TRUE(s.pickEndTime(QTime(23, 30)));
    EXPECT_EQ(s.endCellDate(), QStringLiteral("当天"));
    EXPECT_EQ(s.endCellTime(), QStringLiteral("23:30"));
    s.setAllDay(true);
    EXPECT_EQ(s.startCellTime(), QStringLiteral("开始"));
    EXPECT_EQ(s.noticeType(), TodoNoticeType::date);
    EXPECT_TRUE(s.hasUnsavedReminder());
}

// Only reminder changes raise the unsaved flag; a first time reminds at the start only when asked.
TEST(TimeSettingStateTest, UnsavedReminderFlagAndFirstTime)
{
    TimeSettingState s(timedTask(-1, -1), kNow);
    s.pickDate(QDate(2025, 3, 20));
    TodoRepeatDto r = s.repeat();
    r.repeatMode = 1;
    s.setRepeat(r);
    EXPECT_FALSE(s.hasUnsavedReminder());
    s.pickTime(QTime(9, 0), true);
    EXPECT_EQ(s.noticeList(), QStringLiteral("[0]"));
    EXPECT_TRUE(s.hasUnsavedReminder());
    s.setNotices({ 300000 });
    s.pickTime(QTime(10, 0), true);
    EXPECT_EQ(s.noticeList(), QStringLiteral("[300000]"));

    TimeSettingState quiet(timedTask(-1, -1), kNow);
    quiet.pickTime(QTime(9, 0), false);
    EXPECT_EQ(quiet.noticeList(), QStringLiteral("[]"));
    EXPECT_FALSE(quiet.hasUnsavedReminder());
}

// Malformed stored lists read as empty: no reminder, and the repeat editor's defaults.
TEST(TimeSettingStateTest, MalformedStoredListsReadAsEmpty)
{
    Todo t = timedTask(9, 0);
    t.todoNoticeList = QStringLiteral("{oops");
    t.selectedWeeks = QStringLiteral("[\"x\"");
    t.selectedMonths = QString();
    TimeSettingState s(t, kNow);
    EXPECT_EQ(s.noticeList(), QStringLiteral("[]"));
    EXPECT_EQ(s.noticeRowText(), QStringLiteral("无"));
    EXPECT_EQ(s.repeat().selectedWeeks, (QList<qint64> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(s.repeat().selectedMonths, (QList<qint64> { 9 }));
}

// A weekly rule left without a weekday is saved as no repeat, so no date search runs on it.
TEST(TimeSettingStateTest, WeeklyRuleWithoutDaysIsSavedAsNoRepeat)
{
    TimeSettingState s(timedTask(9, 0), kNow);
    TodoRepeatDto r = s.repeat();
    r.repeatMode = 2;
    r.selectedWeeks = {};
    s.setRepeat(r);
    EXPECT_EQ(s.result().repeatMode, 0);
    EXPECT_EQ(s.repeatRowText(), QStringLiteral("每周（）"));
}

// Clearing keeps everything but the schedule, with the fixed reset values.
TEST(TimeSettingStateTest, ClearedKeepsAllButTheSchedule)
{
    Todo t = timedTask(9, 30);
    t.todoIndexId = QStringLiteral("abc");
    t.categoryIndexId = QStringLiteral("cat");
    t.content = QStringLiteral("正文");
    t.syncState = 100;
    t.repeatMode = 2;
    t.selectedWeeks = QStringLiteral("[1]");
    t.endCount = 5;
    t.repeatPeriod = 3;
    t.timeZone = 9;
    t.todoNoticeList = QStringLiteral("[0]");
    const Todo c = TimeSettingState::cleared(t);
    EXPECT_EQ(c.dateYear, 0);
    EXPECT_EQ(c.timeHour, -1);
    EXPECT_EQ(c.repeatMode, 0);
    EXPECT_EQ(c.selectedWeeks, QStringLiteral("[]"));
    EXPECT_EQ(c.todoNoticeList, QStringLiteral("[]"));
    EXPECT_EQ(c.endCount, 2);
    EXPECT_EQ(c.repeatPeriod, 1);
    EXPECT_EQ(c.timeZone, 8);
    EXPECT_EQ(c.title, t.title);
    EXPECT_EQ(c.content, t.content);
    EXPECT_EQ(c.categoryIndexId, t.categoryIndexId);
    EXPECT_EQ(c.todoIndexId, t.todoIndexId);
    EXPECT_EQ(c.syncState, 100);
}
