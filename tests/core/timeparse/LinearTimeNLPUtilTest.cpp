#include "core/timeparse/LinearTimeNLPUtil.h"
#include "core/base/FakeClock.h"

#include "TimeParseTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace Qt::StringLiterals;

namespace {
struct ComposeCase
{
    const char *title;
    const char *now;
    const char *text; // nullptr: nothing recognised
    const char *dateTime;
    bool precise;
};
} // namespace

// The recognised phrase of a title: text, moment and whether it fixes a time of day, read at a
// pinned moment (a bare hour moves to the afternoon or the next day, a date alone means noon).
TEST(LinearTimeNLPUtil, ComposedPhraseTable)
{
    const char *wed10 = "2025-01-15 10:00";
    const ComposeCase cases[] = {
        { "", wed10, nullptr, nullptr, false },
        { "开会", wed10, nullptr, nullptr, false },
        { "提醒我开会", wed10, nullptr, nullptr, false },
        { "明天下午3点开会", wed10, "明天下午3点", "2025-01-16 15:00", true },
        { "3点", wed10, "3点", "2025-01-15 15:00", true },
        { "3点", "2025-01-15 16:00", "3点", "2025-01-16 03:00", true },
        { "3点", "2025-01-15 14:00", "3点", "2025-01-15 15:00", true },
        { "3点", "2025-01-15 02:00", "3点", "2025-01-15 03:00", true },
        { "11点", "2025-01-15 12:00", "11点", "2025-01-15 23:00", true },
        { "11点", "2025-01-15 23:30", "11点", "2025-01-16 11:00", true },
        { "下午3点", "2025-01-15 16:00", "下午3点", "2025-01-16 15:00", true },
        { "今晚8点", "2025-01-15 21:00", "今晚8点", "2025-01-16 20:00", true },
        { "明早8点", wed10, "明早8点", "2025-01-16 08:00", true },
        { "早上5点", "2025-01-15 04:00", "早上5点", "2025-01-15 05:00", true },
        { "早上5点", wed10, "早上5点", "2025-01-16 05:00", true },
        { "明早5点", wed10, "明早5点", "2025-01-16 05:00", true },
        { "晚上12点", wed10, "晚上12点", "2025-01-16 00:00", true },
        { "明晚12点", wed10, "明晚12点", "2025-01-17 00:00", true },
        { "明天晚上12点", wed10, "明天晚上12点", "2025-01-17 00:00", true },
        { "今晚0点", wed10, "今晚0点", "2025-01-16 00:00", true },
        { "八点一十一分", wed10, "八点一十一分", "2025-01-15 20:11", true },
        { "3点20分和5点半", wed10, "3点20分", "2025-01-15 15:20", true },
        { "2月30号开会", wed10, nullptr, nullptr, false },
        { "提前1时提醒", wed10, nullptr, nullptr, false },
        { "明年2月29号", wed10, nullptr, nullptr, false },
        { "晚上8点", wed10, "晚上8点", "2025-01-15 20:00", true },
        { "上午12点", wed10, "上午12点", "2025-01-16 00:00", true },
        { "下午", "2025-01-15 16:00", "下午", "2025-01-15 15:00", true },
        { "明晚", wed10, "明晚", "2025-01-16 20:00", true },
        { "明天", wed10, "明天", "2025-01-16 12:00", false },
        { "明天晚上", wed10, "明天晚上", "2025-01-16 20:00", true },
        { "24点", wed10, "24点", "2025-01-16 00:00", true },
        { "3小时后", "2025-01-15 10:07", "3小时后", "2025-01-15 13:07", true },
        { "3小时后下午", wed10, "3小时后下午", "2025-01-15 13:00", true },
        { "3天后", wed10, "3天后", "2025-01-18 12:00", false },
        { "周五", wed10, "周五", "2025-01-17 12:00", false },
        { "3月5号3点", wed10, "3月5号3点", "2025-03-05 03:00", true },
        { "明天开会，周五交报告", wed10, "明天", "2025-01-16 12:00", false },
        { "明天开会下午3点", wed10, "明天", "2025-01-16 12:00", false },
        { "下午3点开会明天", wed10, "下午3点", "2025-01-15 15:00", true },
        // 0点 is midnight, never noon; the small hours, the night past midnight and the spoken
        // "明早上" / "今晚上" before a clock time.
        { "0点", wed10, "0点", "2025-01-16 00:00", true },
        { "0点", "2025-01-15 23:00", "0点", "2025-01-16 00:00", true },
        { "凌晨1点", wed10, "凌晨1点", "2025-01-16 01:00", true },
        { "凌晨1点", "2025-01-15 00:30", "凌晨1点", "2025-01-15 01:00", true },
        { "凌晨12点", wed10, "凌晨12点", "2025-01-16 00:00", true },
        { "明天凌晨", wed10, "明天凌晨", "2025-01-16 03:00", true },
        { "明早上8点", wed10, "明早上8点", "2025-01-16 08:00", true },
        { "今晚上9点开会", wed10, "今晚上9点", "2025-01-15 21:00", true },
        { "今晚 上 9点", wed10, "今晚 上 9点", "2025-01-15 21:00", true },
        { "明早上班", wed10, "明早", "2025-01-16 07:00", true },
        { "明早上一节课", wed10, "明早", "2025-01-16 07:00", true },
        { "今晚三点", wed10, "今晚三点", "2025-01-16 03:00", true },
        { "明晚两点", wed10, "明晚两点", "2025-01-17 02:00", true },
        { "明天晚上3点", wed10, "明天晚上3点", "2025-01-17 03:00", true },
        { "晚上5点", wed10, "晚上5点", "2025-01-15 17:00", true },
    };
    for (const ComposeCase &c : cases) {
        SCOPED_TRACE(c.title);
        const auto found = LinearTimeNLPUtil::parseWithPositions(QString::fromUtf8(c.title), local(c.now));
        if (!c.text) {
            EXPECT_TRUE(found.isEmpty());
            EXPECT_TRUE(
                LinearTimeNLPUtil::parseReminders(QString::fromUtf8(c.title), local(c.now)).isEmpty());
            continue;
        }
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(show(found[0].dateTime), QString::fromUtf8(c.dateTime));
        EXPECT_EQ(found[0].hasPreciseTime, c.precise);
    }
}

// Positions index the typed title: whitespace of every kind inside or before the phrase counts.
TEST(LinearTimeNLPUtil, PositionsMapBackToTheTypedTitle)
{
    const std::tuple<QString, QString, int, int> cases[] = {
        { u"明天下午3点开会"_s, u"明天下午3点"_s, 0, 5 },
        { u"明天 下午3点 开会"_s, u"明天 下午3点"_s, 0, 6 },
        { u"\t明天\u3000下午3点"_s, u"明天\u3000下午3点"_s, 1, 7 },
        { u"开会 \u00a0\n 明 天"_s, u"明 天"_s, 6, 8 },
    };
    for (const auto &[title, text, start, end] : cases) {
        const auto found = LinearTimeNLPUtil::parseWithPositions(title, wednesday());
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        EXPECT_EQ(found[0].text, text);
        EXPECT_EQ(found[0].start, start);
        EXPECT_EQ(found[0].end, end);
    }
    const auto reminders = LinearTimeNLPUtil::parseReminders(u"  明天开会提醒我"_s, wednesday());
    ASSERT_EQ(reminders.size(), 1);
    EXPECT_EQ(reminders[0], (ReminderExpression { u"提醒我"_s, 6, 8, 32400000 }));
}

// The advance of a reminder phrase, in milliseconds before the recognised moment.
TEST(LinearTimeNLPUtil, ReminderAdvanceTable)
{
    const std::tuple<const char *, const char *, qint64> cases[] = {
        { "明天下午3点提醒我", "提醒我", 0 },
        { "明天提醒我", "提醒我", 32400000 },
        { "明天下午3点提前半小时提醒", "提前半小时提醒", 1800000 },
        { "明天下午3点提前30小时提醒", "提前30小时提醒", 30LL * 3600000 },
        { "明天提前2天提醒", "提前2天提醒", 172800000 },
        { "明天8点提前10分钟提醒我", "提前10分钟提醒我", 600000 },
        { "明天提前1时提醒", "提前1时提醒", 3600000 },
        { "明天下午3点提前二十五分钟提醒", "提前二十五分钟提醒", 1500000 },
        { "明天开会下午3点提醒我", "提醒我", 32400000 },
        { "明天提前半天提醒", "提前半天提醒", 43200000 },
        { "明天8点提前半分钟提醒", "提前半分钟提醒", 30000 },
    };
    for (const auto &[title, text, advance] : cases) {
        SCOPED_TRACE(title);
        const auto found = LinearTimeNLPUtil::parseReminders(QString::fromUtf8(title), wednesday());
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].text, QString::fromUtf8(text));
        EXPECT_EQ(found[0].advanceMs, advance);
    }
}

// Each entry point reads "now" from the installed clock when none is given.
TEST(LinearTimeNLPUtil, ReadsTheInstalledClock)
{
    ScopedFakeClock clock(local("2025-01-15 16:00"));
    const auto found = LinearTimeNLPUtil::parseWithPositions(u"3点"_s);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(show(found[0].dateTime), u"2025-01-16 03:00"_s);
}

// Dismissed phrases are never recognised again, as the phrase or as the whole title, while a
// longer phrase containing one still is; reminders ignore the list. The list lives for the whole
// process, so this runs in a child process of its own.
TEST(LinearTimeNLPUtilDeathTest, DismissedPhrases)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QDateTime now = wednesday();
            LinearTimeNLPUtil::addToBlacklist(u"明天"_s);
            LinearTimeNLPUtil::addToBlacklist(u"明天"_s);
            LinearTimeNLPUtil::addToBlacklist(u"周五 交报告"_s);
            const auto later = LinearTimeNLPUtil::parseWithPositions(u"明天下午开会"_s, now);
            const auto reminder = LinearTimeNLPUtil::parseReminders(u"明天开会提醒我"_s, now);
            const bool ok = LinearTimeNLPUtil::isBlacklisted(u"明天"_s)
                && !LinearTimeNLPUtil::isBlacklisted(u"后天"_s)
                && LinearTimeNLPUtil::parseWithPositions(u"明天开会"_s, now).isEmpty()
                && LinearTimeNLPUtil::parseWithPositions(u"明天"_s, now).isEmpty()
                && LinearTimeNLPUtil::parseWithPositions(u"周五 交报告"_s, now).isEmpty() && later.size() == 1
                && later[0].text == u"明天下午"_s && reminder.size() == 1 && reminder[0].text == u"提醒我"_s;
            std::cerr << (ok ? "dismissed as expected" : "dismissal mismatch") << std::endl;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "dismissed as expected");
}

namespace {
// Puts the process's time zone back when a test that changes it ends.
struct RestoreZone
{
    QByteArray zone = qgetenv("TZ");
    ~RestoreZone()
    {
        qputenv("TZ", zone);
        tzset();
    }
};
} // namespace

// Each recognition asks the time zone afresh: after the zone changes, the same moment and title
// give the other zone's day and clock.
TEST(LinearTimeNLPUtil, SeesATimeZoneChangeAtOnce)
{
    RestoreZone restore;
    // 2025-01-15 02:00 UTC: 10:00 on Wednesday in Shanghai, 21:00 on Tuesday in New York.
    ScopedFakeClock clock(QDateTime(QDate(2025, 1, 15), QTime(2, 0), Qt::UTC).toLocalTime());
    const std::tuple<const char *, const char *, int> zones[] = {
        { "Asia/Shanghai", "2025-01-16 15:00", 8 },
        { "America/New_York", "2025-01-15 15:00", -5 },
        { "Asia/Shanghai", "2025-01-16 15:00", 8 },
    };
    for (const auto &[zone, expected, offsetHours] : zones) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone); // and nothing else: the recogniser must notice by itself
        const auto found = LinearTimeNLPUtil::parseWithPositions(u"明天下午3点"_s);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(show(found[0].dateTime), QString::fromUtf8(expected));
        EXPECT_EQ(found[0].dateTime.offsetFromUtc(), offsetHours * 3600);
        const auto later = LinearTimeNLPUtil::parseWithPositions(u"2小时后"_s);
        ASSERT_EQ(later.size(), 1);
        EXPECT_EQ(later[0].dateTime.toUTC(), QDateTime(QDate(2025, 1, 15), QTime(4, 0), Qt::UTC));
    }
}

// Across a daylight-saving change a duration counts elapsed time, while a clock time keeps its
// reading on the clock (and gets the new offset from UTC).
TEST(LinearTimeNLPUtil, AcrossDaylightSavingChange)
{
    RestoreZone restore;
    qputenv("TZ", "America/New_York");
    tzset();

    // Saturday 8 March 2025, 22:30 EST; the clocks go forward from 02:00 to 03:00 that night.
    // A clock time already past moves to the same reading tomorrow, not 24 elapsed hours on.
    const QDateTime now(QDate(2025, 3, 8), QTime(22, 30));
    const std::tuple<QString, const char *, int> cases[] = {
        { u"5小时后"_s, "2025-03-09 04:30", -4 },
        { u"明天下午3点"_s, "2025-03-09 15:00", -4 },
        { u"今晚11点"_s, "2025-03-08 23:00", -5 },
        { u"晚上10点"_s, "2025-03-09 22:00", -4 },
    };
    for (const auto &[title, expected, offsetHours] : cases) {
        SCOPED_TRACE(title.toStdString());
        for (const bool fromClock : { false, true }) {
            ScopedFakeClock clock(now);
            const auto found = fromClock ? LinearTimeNLPUtil::parseWithPositions(title)
                                         : LinearTimeNLPUtil::parseWithPositions(title, now);
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(show(found[0].dateTime), QString::fromUtf8(expected));
            EXPECT_EQ(found[0].dateTime.offsetFromUtc(), offsetHours * 3600);
        }
    }
}
