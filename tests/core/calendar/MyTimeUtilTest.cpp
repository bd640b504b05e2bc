/*
 * Checks the Chinese date and time wording of MyTimeUtil, its period starts and expiry rules, the
 * week helpers of DateTimeExtensions and the signals of CurrentDayStream, all against a clock the
 * tests move by hand. Expected texts are literals, so they hold only for the day the clock shows
 * at that point. Tests that never jump the clock rely on the fixture starting on Friday
 * 2024-03-08. After a jump or a new week start, later expectations in the same test follow the new
 * state, so the order of statements matters.
 */
#include "CalendarFixture.h"

#include "core/calendar/CurrentDayStream.h"
#include "core/calendar/DateTimeExtensions.h"
#include "core/calendar/MyTimeUtil.h"

#include <QSignalSpy>

#include <stdexcept>

using namespace tarnwick;

namespace {
using MyTimeUtilTest = test::CalendarFixture;

// Lets a case be written as a calendar time and handed over as the epoch milliseconds that the
// moment-based functions take.
qint64 ms(const QDateTime &t)
{
    return t.toMSecsSinceEpoch();
}
} // namespace

// The entry panel's word: relative days, this, last and next week by the week-start setting,
// else the date; the relative-day hint goes only beside a date.
TEST_F(MyTimeUtilTest, EntryPanelDateWord)
{
    // Friday 2024-03-08, weeks starting on Monday.
    setWeekStart(1);
    struct Case
    {
        QDate date;
        const char *word;
    };
    // Relative words win over week words: 9 March is the Saturday of this week but reads 明天. With
    // Monday first, this week is 4 to 10 March and next week ends on Sunday the 17th, so the 18th
    // is the first day to fall back to a date. The year appears only when it differs from the
    // current one.
    const Case cases[] = {
        { { 2024, 3, 8 }, "今天" },
        { { 2024, 3, 9 }, "明天" },
        { { 2024, 3, 10 }, "后天" },
        { { 2024, 3, 7 }, "昨天" },
        { { 2024, 3, 6 }, "前天" },
        { { 2024, 3, 4 }, "周一" },
        { { 2024, 3, 11 }, "下周一" },
        { { 2024, 2, 26 }, "上周一" },
        { { 2024, 3, 17 }, "下周日" },
        { { 2024, 3, 18 }, "3月18日" },
        { { 2025, 1, 5 }, "2025年1月5日" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MyTimeUtil::dateStrInInputtingWidget(c.date.year(), c.date.month(), c.date.day()),
            QString::fromUtf8(c.word))
            << c.date.toString(Qt::ISODate).toStdString();
        // Of the expected words only the two plain dates contain 月, so the hint's expected value
        // can be derived from the word: true for 3月18日, false for 下周日. A new case whose week word
        // held that character would break this.
        const bool formatted = QString::fromUtf8(c.word).contains(QStringLiteral("月"));
        EXPECT_EQ(MyTimeUtil::showRelativeDays(c.date.year(), c.date.month(), c.date.day()), formatted);
    }
    // A moment counts by its calendar date, whatever its time of day.
    const std::pair<QDateTime, const char *> moments[] = {
        { at(2024, 3, 8, 23, 30), "今天" },
        { at(2024, 3, 7, 15, 0), "昨天" },
        { at(2024, 3, 6, 23, 0), "前天" },
        { at(2024, 3, 9, 8, 0), "明天" },
        { at(2024, 3, 10, 23, 59), "后天" },
    };
    // Counting whole 24-hour spans would fail here: from midnight on 8 March back to 15:00 on the
    // 7th is only nine hours, yet the word must be 昨天.
    for (const auto &[moment, word] : moments) {
        EXPECT_EQ(MyTimeUtil::dateStrInInputtingWidgetFromMilliseconds(ms(moment)), QString::fromUtf8(word))
            << moment.toString(Qt::ISODate).toStdString();
    }
    // Minus one means no date: it has a word of its own and gets no hint.
    EXPECT_EQ(MyTimeUtil::dateStrInInputtingWidgetFromMilliseconds(-1), QStringLiteral("无"));
    EXPECT_FALSE(MyTimeUtil::showRelativeDaysFromMilliseconds(-1));

    // Weeks starting on Sunday, today Wednesday 2024-03-06: the coming Sunday is next week.
    setWeekStart(0);
    // The week now runs from Sunday 3 to Saturday 9 March. All three dates below lie at least
    // three days from Wednesday, out of reach of the relative words, so the week-start setting
    // alone decides between 周 and 下周.
    clock().jumpTo(at(2024, 3, 6, 12));
    EXPECT_EQ(MyTimeUtil::dateStrInInputtingWidget(2024, 3, 10), QStringLiteral("下周日"));
    EXPECT_EQ(MyTimeUtil::dateStrInInputtingWidget(2024, 3, 9), QStringLiteral("周六"));
    EXPECT_EQ(MyTimeUtil::dateStrInInputtingWidget(2024, 3, 3), QStringLiteral("周日"));
}

// Relative day counts: today, overdue days, days ahead.
TEST_F(MyTimeUtilTest, RelativeDays)
{
    EXPECT_EQ(MyTimeUtil::relativeDays(2024, 3, 8), QStringLiteral("今天"));
    // 23 days are left in March after the 8th, plus 17 in April, which makes 40.
    EXPECT_EQ(MyTimeUtil::relativeDays(2024, 4, 17), QStringLiteral("40天后"));
    EXPECT_EQ(MyTimeUtil::relativeDays(2024, 3, 5), QStringLiteral("过期3天"));
    // A moment counts by its calendar date: later today is today, yesterday afternoon is a day
    // overdue.
    const std::pair<QDateTime, const char *> moments[] = {
        { at(2024, 3, 8, 23, 30), "今天" },
        { at(2024, 3, 7, 15, 0), "过期1天" },
        { at(2024, 3, 5, 23, 0), "过期3天" },
        { at(2024, 3, 9, 0, 0), "1天后" },
        { at(2024, 3, 10, 23, 0), "2天后" },
    };
    // 23:00 on 5 March is only two days and an hour before the 8th begins, but it counts as three
    // days overdue because just the dates are subtracted.
    for (const auto &[moment, text] : moments) {
        EXPECT_EQ(MyTimeUtil::relativeDaysFromMilliseconds(ms(moment)), QString::fromUtf8(text))
            << moment.toString(Qt::ISODate).toStdString();
    }
}

// A single-date task's text in each display mode.
TEST_F(MyTimeUtilTest, SingleDateTaskText)
{
    using T = MyTimeUtil::TaskStartTime;
    struct Case
    {
        // Designated initialisers must follow the declaration order of the fields, and fields left
        // out keep their defaults. Cases without hour and minute therefore expect no clock part.
        T args;
        const char *text;
    };
    // Another year replaces the day count with the year; hiding the year brings the count back, 40
    // + 365 = 405 days. Mode 2 prefers relative and week words, while mode 1 keeps the date for
    // the same 9 March. From 1 February to 8 March is 28 + 8 = 36 days in a leap year. Month 0
    // gives an empty text even though a time is set.
    const Case cases[] = {
        { { .day = 17, .month = 4, .year = 2024 }, "04月17日（40天后）" },
        { { .day = 17, .month = 4, .year = 2025 }, "2025年04月17日" },
        { { .day = 17, .month = 4, .year = 2025, .showYear = false }, "04月17日（405天后）" },
        { { .day = 17, .month = 4, .year = 2024, .isSimple = true, .timeDisplayMode = 3 },
            "04月17日 40天后" },
        { { .day = 17, .hour = 9, .minute = 5, .month = 4, .year = 2024, .isSimple = true },
            "04月17日 09:05" },
        { { .day = 9, .hour = 9, .minute = 5, .month = 3, .year = 2024, .timeDisplayMode = 2 },
            "明天 09:05" },
        { { .day = 9, .hour = 9, .minute = 5, .month = 3, .year = 2024, .timeDisplayMode = 1 },
            "03月09日 09:05" },
        { { .day = 9, .hour = 9, .minute = 5, .month = 3, .year = 2024, .isSimple = true }, "明天 09:05" },
        { { .day = 8, .month = 3, .year = 2024 }, "03月08日（今天）" },
        { { .day = 5, .month = 3, .year = 2024, .timeDisplayMode = 2 }, "周二" },
        { { .day = 13, .month = 3, .year = 2024, .timeDisplayMode = 2 }, "下周三" },
        { { .day = 1, .month = 3, .year = 2024, .timeDisplayMode = 2 }, "上周五" },
        { { .day = 1, .month = 2, .year = 2024, .timeDisplayMode = 7 }, "02月01日（36天前）" },
        { { .day = 9, .hour = 18, .minute = 0, .month = 3, .year = 2024, .showDate = false }, "18:00" },
        { { .day = 9, .hour = 18, .minute = 0, .month = 0, .year = 2024 }, "" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MyTimeUtil::coreDataTaskStartTime2Str(c.args), QString::fromUtf8(c.text)) << c.text;
    }
}

// A period task's text: one day with times, all day, or two dates.
TEST_F(MyTimeUtilTest, PeriodTaskText)
{
    using P = MyTimeUtil::TaskPeriodTime;
    EXPECT_EQ(MyTimeUtil::coreDataTaskPeriodTime2Str({ .day = 8,
                  .day2 = 8,
                  .hour = 9,
                  .hour2 = 10,
                  .minute = 0,
                  .minute2 = 30,
                  .month = 3,
                  .month2 = 3,
                  .year = 2024,
                  .year2 = 2024 }),
        QStringLiteral("03月08日  09:00—10:30"));
    EXPECT_EQ(
        MyTimeUtil::coreDataTaskPeriodTime2Str(P {
            .day = 8, .day2 = 8, .isAllDay = true, .month = 3, .month2 = 3, .year = 2024, .year2 = 2024 }),
        QStringLiteral("03月08日"));
    // Only the second date carries a year, since 2024 is the current year and 2025 is not.
    EXPECT_EQ(MyTimeUtil::coreDataTaskPeriodTime2Str(
                  P { .day = 30, .day2 = 2, .month = 12, .month2 = 1, .year = 2024, .year2 = 2025 }),
        QStringLiteral("12月30日—2025年01月02日"));
    // Without a second date the result is empty, not the first date alone.
    EXPECT_EQ(MyTimeUtil::coreDataTaskPeriodTime2Str(P { .day = 8, .month = 3, .year = 2024 }), QString());
}

// Creation and completion moments: just now, minutes, today's time, yesterday, this and last
// week, this month, then the date.
TEST_F(MyTimeUtilTest, GeneratedTimestampText)
{
    clock().jumpTo(at(2024, 3, 7, 15, 0)); // Thursday
    EXPECT_EQ(
        MyTimeUtil::coreDataGeneratedTimestamp2Str(ms(at(2024, 3, 7, 14, 59, 30))), QStringLiteral("刚刚"));
    // A moment an hour in the future reads as just now instead of giving a negative count.
    EXPECT_EQ(MyTimeUtil::coreDataGeneratedTimestamp2Str(ms(at(2024, 3, 7, 16, 0))), QStringLiteral("刚刚"));
    EXPECT_EQ(
        MyTimeUtil::coreDataGeneratedTimestamp2Str(ms(at(2024, 3, 7, 14, 57))), QStringLiteral("3分钟前"));
    EXPECT_EQ(MyTimeUtil::coreDataGeneratedTimestamp2Str(ms(at(2024, 3, 7, 8, 10))), QStringLiteral("08:10"));
    // The same 4 March 08:00 returns below as 本月4日, once its week is neither the current nor the
    // previous one.
    EXPECT_EQ(
        MyTimeUtil::coreDataGeneratedTimestamp2Str(ms(at(2024, 3, 4, 8, 0))), QStringLiteral("周一 08:00"));

    clock().jumpTo(at(2024, 3, 28, 15, 0)); // Thursday
    struct Case
    {
        QDateTime moment;
        const char *text;
    };
    // Each row steps into the next wider wording: 25 March is this week's Monday, the 20th is in
    // the week before, the 4th shares only the month, 1 February only the year, and 2023 needs its
    // year written.
    const Case cases[] = {
        { at(2024, 3, 27, 7, 5), "昨天 07:05" },
        { at(2024, 3, 26, 7, 5), "前天 07:05" },
        { at(2024, 3, 25, 7, 5), "周一 07:05" },
        { at(2024, 3, 20, 7, 5), "上周三 07:05" },
        { at(2024, 3, 4, 8, 0), "本月4日 08:00" },
        { at(2024, 2, 1, 8, 0), "02月01日 08:00" },
        { at(2023, 12, 31, 8, 0), "2023年12月31日 08:00" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MyTimeUtil::coreDataGeneratedTimestamp2Str(ms(c.moment)), QString::fromUtf8(c.text));
    }
}

// Clock and duration texts.
TEST_F(MyTimeUtilTest, TimeAndDurationTexts)
{
    EXPECT_EQ(MyTimeUtil::timeHHMM(9, 5), QStringLiteral("09:05"));
    EXPECT_EQ(MyTimeUtil::timeHHMM(23, 45), QStringLiteral("23:45"));
    EXPECT_EQ(MyTimeUtil::timeMMss(59), QStringLiteral("00:59"));
    // 3725 seconds are 1 h, 2 min and 5 s; the hour part appears only when there are hours.
    EXPECT_EQ(MyTimeUtil::timeMMss(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(MyTimeUtil::timeMMss(36000), QStringLiteral("10:00:00"));
    // True asks for the time left, 70 - 10 = 60 seconds, and false for the time elapsed.
    EXPECT_EQ(MyTimeUtil::getCurrentTimeStr(true, 10, 70), QStringLiteral("01:00"));
    EXPECT_EQ(MyTimeUtil::getCurrentTimeStr(false, 10, 70), QStringLiteral("00:10"));
    // Running ten seconds past the total stops at zero instead of going negative.
    EXPECT_EQ(MyTimeUtil::getCurrentTimeStr(true, 80, 70), QStringLiteral("00:00"));
    EXPECT_EQ(MyTimeUtil::seconds2Str(45), QStringLiteral("45s"));
    // Leftover seconds are dropped once there is a full minute: 125 s is 2 min 5 s.
    EXPECT_EQ(MyTimeUtil::seconds2Str(125), QStringLiteral("2m"));
    EXPECT_EQ(MyTimeUtil::seconds2Str(3725), QStringLiteral("1h2m"));
}

// Period starts of the key-task board, and the error for an unknown period type.
TEST_F(MyTimeUtilTest, KeyTaskPeriodStart)
{
    clock().jumpTo(at(2024, 5, 15, 10, 0)); // Wednesday
    // Types 0 and 6 share a fixed early start. For Wednesday 15 May, type 2 goes back to Monday
    // the 13th and type 4 to 1 April, where May's quarter begins.
    const std::pair<int, QDate> cases[]
        = { { 0, { 1990, 1, 1 } }, { 6, { 1990, 1, 1 } }, { 1, { 2024, 5, 15 } }, { 2, { 2024, 5, 13 } },
              { 3, { 2024, 5, 1 } }, { 4, { 2024, 4, 1 } }, { 5, { 2024, 1, 1 } } };
    for (const auto &[type, date] : cases) {
        EXPECT_EQ(MyTimeUtil::getStartTime(type), QDateTime(date, QTime(0, 0))) << type;
    }
    // Caught by hand because the message must be checked as well as the type; the failure after
    // the call covers a normal return.
    try {
        MyTimeUtil::getStartTime(7);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("trobType非法:7"));
    }
}

// Day calculations around today, expiry and the Monday-based week helpers.
TEST_F(MyTimeUtilTest, DayCalculationsAndWeeks)
{
    EXPECT_EQ(MyTimeUtil::currentDateOnly(), at(2024, 3, 8));
    EXPECT_EQ(MyTimeUtil::nextMonday(), at(2024, 3, 11));
    EXPECT_EQ(MyTimeUtil::thisSaturday(), at(2024, 3, 9));
    EXPECT_FALSE(MyTimeUtil::isDateExpired(2024, 3, 8, 0, 0, 0, false));
    EXPECT_TRUE(MyTimeUtil::isDateExpired(2024, 3, 7, 0, 0, 0, false));
    // With the last argument true the second date decides: a start on 1 March is not expired while
    // the end is today, and the next line expires despite a start still ahead.
    EXPECT_FALSE(MyTimeUtil::isDateExpired(2024, 3, 1, 2024, 3, 8, true));
    EXPECT_TRUE(MyTimeUtil::isDateExpired(2024, 3, 9, 2024, 3, 7, true));
    // The boundary is the start of today, so midnight itself is not expired and the minute before
    // it is.
    EXPECT_FALSE(MyTimeUtil::isMillisecondsExpired(ms(at(2024, 3, 8))));
    EXPECT_TRUE(MyTimeUtil::isMillisecondsExpired(ms(at(2024, 3, 7, 23, 59))));

    clock().jumpTo(at(2024, 3, 11, 8)); // Monday
    // On a Monday the result is a week ahead, never the day itself.
    EXPECT_EQ(MyTimeUtil::nextMonday(), at(2024, 3, 18));
    clock().jumpTo(at(2024, 3, 10, 8)); // Sunday
    // Weeks end on Sunday here, so on a Sunday this week's Saturday is already yesterday.
    EXPECT_EQ(MyTimeUtil::thisSaturday(), at(2024, 3, 9));

    EXPECT_EQ(DateTimeExtensions::dateOnly(at(2024, 3, 8, 9, 30)), at(2024, 3, 8));
    EXPECT_TRUE(DateTimeExtensions::isSameWeek(at(2024, 3, 4, 0), at(2024, 3, 10, 23, 59)));
    EXPECT_FALSE(DateTimeExtensions::isSameWeek(at(2024, 3, 10), at(2024, 3, 11)));
    // Only the date moves; the time of day is kept.
    EXPECT_EQ(DateTimeExtensions::lastDayOfWeek(at(2024, 3, 8, 9, 30)), at(2024, 3, 10, 9, 30));
    // 13 March shares a week with neither bound but lies between their weeks. The 25th fails
    // because the week of 20 March ends on the 24th.
    EXPECT_TRUE(DateTimeExtensions::isInSameWeek(at(2024, 3, 13), at(2024, 3, 5), at(2024, 3, 20)));
    EXPECT_FALSE(DateTimeExtensions::isInSameWeek(at(2024, 3, 25), at(2024, 3, 5), at(2024, 3, 20)));
    EXPECT_TRUE(DateTimeExtensions::isInRange(at(2024, 3, 5), at(2024, 3, 5), at(2024, 3, 5)));
}

// The day stream gives today at once and each new date at midnight or after a clock jump, never
// the same date twice in a row.
TEST_F(MyTimeUtilTest, DayChangeStream)
{
    clock().jumpTo(at(2024, 3, 8, 23, 59));
    CurrentDayStream &stream = globalProviderContainer().read(currentDayStreamProvider);
    EXPECT_EQ(stream.current(), QDate(2024, 3, 8));
    QSignalSpy spy(&stream, &CurrentDayStream::dayChanged);
    // This stops at 23:59:59, so the next second is the one that crosses midnight.
    clock().advance(59 * 1000);
    EXPECT_EQ(spy.count(), 0);
    clock().advance(1000);
    ASSERT_EQ(spy.count(), 1);
    // Taking the signal out empties the spy, so each later count starts from zero.
    EXPECT_EQ(spy.takeFirst().at(0).toDate(), QDate(2024, 3, 9));
    EXPECT_EQ(stream.current(), QDate(2024, 3, 9));

    clock().jumpTo(at(2024, 3, 15, 22, 0));
    // Jumping from the 9th to the 15th sends one signal with the landing date, not one for each
    // skipped day.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toDate(), QDate(2024, 3, 15));
    // A jump back within the same day sends nothing and waits for the new midnight.
    clock().jumpTo(at(2024, 3, 15, 20, 0));
    // Midnight was two hours away before the jump back and is now four. Reaching 22:00 is when a
    // delay left over from before the jump would run out, so nothing may arrive yet.
    clock().advance(2 * 3600 * 1000);
    EXPECT_EQ(spy.count(), 0);
    clock().advance(2 * 3600 * 1000);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toDate(), QDate(2024, 3, 16));
    clock().advance(24 * 3600 * 1000);
    EXPECT_EQ(spy.count(), 1);
    // One timer for the next midnight remains, which shows that the jumps and midnights above left
    // no extra timers behind.
    EXPECT_EQ(clock().pendingTimers(), 1);
}
