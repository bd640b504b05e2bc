/*
 * Checks date recognition in Chinese titles and the reading of the numerals used in durations. The
 * first table sends each title through matchAll at a fixed local moment and looks only at the date
 * part of the result, comparing the matched words and the moment written as text. The second calls
 * DateMatcher::chineseToNumber directly, so a numeral fault shows apart from the phrase matching.
 * Both tables hold refusals next to accepted inputs, and no row depends on another.
 */
#include "TimeParseTestSupport.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// One row of the date table. The fields are filled by position, so now must stay last for rows to
// be able to leave it out.
struct DateCase
{
    const char *title;
    const char *text; // nullptr: no date
    // Written to the minute, in the form show() gives. It is null together with text and is not
    // read in that case.
    const char *dateTime;
    const char *now = "2025-01-15 10:00"; // a Wednesday
};
} // namespace

// Dates, weekdays, relative days and durations: the matched words and the moment each denotes.
TEST(DateMatcher, CaseTable)
{
    // Weekdays and days of the month roll differently. From Wednesday the 15th, 周二 gives the 21st
    // but 本周一 goes back to the 13th; 10号 moves to 10 February, while 1月3号 stays in the past. Month
    // steps clamp to the month's end: 31 March plus three months is 30 June.
    const DateCase cases[] = {
        { "今天", "今天", "2025-01-15 10:00" },
        { "后天", "后天", "2025-01-17 10:00" },
        { "大后天", "大后天", "2025-01-18 10:00" },
        { "周三", "周三", "2025-01-15 00:00" },
        { "周二", "周二", "2025-01-21 10:00" },
        { "星期天", "星期天", "2025-01-19 10:00" },
        { "本周一", "本周一", "2025-01-13 10:00" },
        { "本周日", "本周日", "2025-01-19 10:00" },
        { "下周一", "下周一", "2025-01-20 10:00" },
        { "下星期天", "下星期天", "2025-01-26 10:00" },
        { "下周一", "下周一", "2025-01-20 10:00", "2025-01-19 10:00" }, // on a Sunday: the next day
        { "周末", "周末", "2025-01-18 10:00" },
        { "周末", "周末", "2025-01-18 10:00", "2025-01-19 10:00" }, // on a Sunday: the day before
        { "本周末", "本周末", "2025-01-18 10:00" },
        { "20号", "20号", "2025-01-20 00:00" },
        { "10号", "10号", "2025-02-10 00:00" },
        { "3月5号", "3月5号", "2025-03-05 00:00" },
        { "1月3号", "1月3号", "2025-01-03 00:00" },
        { "2025年3月5日", "2025年3月5日", "2025-03-05 00:00" },
        // A month and day that do not exist are no date at all, not a shorter word inside them.
        { "2月30号", nullptr, nullptr },
        { "13月5号", nullptr, nullptr },
        { "2025年2月29日", nullptr, nullptr },
        { "下个月31号", nullptr, nullptr },
        { "明天2月30号", "明天", "2025-01-16 10:00" },
        { "2024年2月29日", "2024年2月29日", "2024-02-29 00:00" },
        { "2月29号", "2月29号", "2024-02-29 00:00", "2024-01-10 10:00" },
        { "30号", nullptr, nullptr, "2025-01-31 10:00" },
        { "31号", nullptr, nullptr, "2025-04-10 10:00" },
        { "5号", "5号", "2026-01-05 00:00", "2025-12-20 10:00" },
        { "明年3月5号", "明年3月5号", "2026-03-05 00:00" },
        { "大后年3月5号", "大后年3月5号", "2028-03-05 00:00" },
        { "下下个月5号", "下下个月5号", "2025-03-05 00:00" },
        { "下个月5号", "下个月5号", "2026-01-05 00:00", "2025-12-20 10:00" },
        { "下个月", "下个月", "2025-02-01 00:00" },
        { "本月", "本月", "2025-01-15 00:00" },
        { "明年", "明年", "2026-01-01 00:00" },
        { "明年2月29号", nullptr, nullptr },
        { "大后年2月29号", "大后年2月29号", "2028-02-29 00:00" },
        { "3天后", "3天后", "2025-01-18 10:00" },
        { "2个月后", "2个月后", "2025-03-15 10:00" },
        { "3个月后", "3个月后", "2025-06-30 10:00", "2025-03-31 10:00" },
        { "1年后", "1年后", "2025-03-01 00:00", "2024-02-29 10:00" },
        { "10年后", nullptr, nullptr },
        { "三个小时后", "三个小时后", "2025-01-15 13:00" },
        { "3个小时后", "3个小时后", "2025-01-15 13:00" },
        { "1小时30分钟后", "1小时30分钟后", "2025-01-15 11:30" },
        { "二小时十五分后", "二小时十五分后", "2025-01-15 12:15" },
        { "一个半小时后", "一个半小时后", "2025-01-15 11:30" },
        { "两个半小时后", "两个半小时后", "2025-01-15 12:30" },
        { "半小时后", "半小时后", "2025-01-15 10:30" },
        { "0小时20分钟后", "20分钟后", "2025-01-15 10:20" },
        { "100天后", "100天后", "2025-04-25 10:00" },
        { "1000天后", nullptr, nullptr },
        { "一百天后", nullptr, nullptr },
        { "99999999999999999999999天后", nullptr, nullptr },
        { "明天和后天", "明天", "2025-01-16 10:00" },
        { "12025年3月5日", "2025年3月5日", "2025-03-05 00:00" },
        // There is no year 0 (and year 0 means "no date" to a task): the month and day remain.
        { "0000年3月5日", "3月5日", "2025-03-05 00:00" },
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(c.title);
        const auto date = matchAll(QString::fromUtf8(c.title), local(c.now)).date;
        if (!c.text) {
            // The message is evaluated only when the check fails, so date is dereferenced only
            // when it holds a match.
            EXPECT_FALSE(date) << date->text.toStdString();
            continue;
        }
        // A missing match ends the whole test here, before the dereferences below; later rows then
        // do not run.
        ASSERT_TRUE(date);
        EXPECT_EQ(date->text, QString::fromUtf8(c.text));
        EXPECT_EQ(show(date->dateTime), QString::fromUtf8(c.dateTime));
    }
}

// The duration numeral reader: tens and units only, leading zeros ignored.
TEST(DateMatcher, ChineseNumerals)
{
    // An empty result means the text is refused, which differs from a value of 0, as 〇 shows. A
    // bare 十 counts as one ten, and 二十五 is 2 × 10 + 5.
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        { "三", 3 },
        { "十", 10 },
        { "十五", 15 },
        { "三十", 30 },
        { "二十五", 25 },
        { "两", 2 },
        { "零五", 5 },
        { "〇", 0 },
        { "一百", std::nullopt },
        { "三三", std::nullopt },
        { "二十十", std::nullopt },
    };
    for (const auto &[text, value] : cases) {
        EXPECT_EQ(DateMatcher::chineseToNumber(QString::fromUtf8(text)), value) << text;
    }
}
