#include "TimeParseTestSupport.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

// A part-of-day word turns a clock hour into 24-hour form: a morning hour stays in the morning,
// twelve at night is midnight, one to four at night are past it (counted on from the evening's
// day), the small hours keep theirs, and 0点 and 24点 are midnight whatever the word.
TEST(TimePeriodMatcher, AdjustsHoursByWord)
{
    const std::tuple<const char *, int, int> cases[] = {
        { "上午", 12, 0 },
        { "上午", 9, 9 },
        { "中午", 12, 12 },
        { "中午", 1, 13 },
        { "中午", 11, 11 },
        { "下午", 12, 12 },
        { "下午", 3, 15 },
        { "早上", 5, 5 },
        { "早上", 6, 6 },
        { "今早", 1, 1 },
        { "明早", 5, 5 },
        { "早上", 0, 0 },
        { "晚上", 12, 24 },
        { "今晚", 12, 24 },
        { "明晚", 12, 24 },
        { "晚上", 8, 20 },
        { "晚上", 0, 0 },
        { "晚上", 24, 24 },
        { "今晚", 8, 20 },
        { "傍晚", 6, 18 },
        { "傍晚", 3, 15 },
        { "今晚", 3, 27 },
        { "晚上", 1, 25 },
        { "明晚", 4, 28 },
        { "晚上", 5, 17 },
        { "凌晨", 1, 1 },
        { "凌晨", 5, 5 },
        { "凌晨", 12, 0 },
        { "下午", 0, 0 },
        { "中午", 0, 0 },
        { "其他", 3, 3 },
    };
    for (const auto &[word, hour, expected] : cases) {
        EXPECT_EQ(TimePeriodMatcher::adjustHourWithPeriod(QString::fromUtf8(word), hour), expected)
            << word << hour;
    }
}

// The earliest part-of-day word wins, combined words before their parts.
TEST(TimePeriodMatcher, FindsEarliestWordWithDefaultHour)
{
    const std::tuple<const char *, const char *, int> cases[] = {
        { "下午开会", "下午", 15 },
        { "今晚上", "今晚", 20 },
        { "明早上", "明早", 7 },
        { "开会傍晚或上午", "傍晚", 18 },
        { "凌晨出发", "凌晨", 3 },
        { "明早上班", "明早", 7 },
    };
    for (const auto &[title, word, hour] : cases) {
        const auto period = matchAll(QString::fromUtf8(title), wednesday()).period;
        ASSERT_TRUE(period) << title;
        EXPECT_EQ(period->text, QString::fromUtf8(word));
        EXPECT_EQ(period->hour, hour);
    }
}

// Advance reminders with amount and unit, and the plain words when no advance can be read.
TEST(ReminderMatcher, CaseTable)
{
    struct Case
    {
        const char *title;
        const char *text;
        std::optional<qint64> amount;
        const char *unit;
    };
    const Case cases[] = {
        { "提前10分钟提醒我", "提前10分钟提醒我", 10, "分钟" },
        { "提前两小时提醒", "提前两小时提醒", 2, "小时" },
        { "提前1时提醒", "提前1时提醒", 1, "小时" }, // "1时" is the advance, not one o'clock
        { "提前二十五分钟提醒", "提前二十五分钟提醒", 25, "分钟" },
        { "提前三十分钟提醒我", "提前三十分钟提醒我", 30, "分钟" },
        { "提前两十分提醒", "提前两十分提醒", 20, "分钟" },
        { "提前一百分钟提醒", "提醒", std::nullopt, "" },
        { "提前半小时提醒", "提前半小时提醒", 30, "小时" },
        { "提前3分提醒", "提前3分提醒", 3, "分钟" },
        { "请提醒我", "提醒我", std::nullopt, "" },
        { "提醒我，提前3天提醒", "提前3天提醒", 3, "天" },
        { "提前99999999999999999999天提醒", "提醒", std::nullopt, "" },
        { "提前200000000000天提醒", "提醒", std::nullopt, "" }, // the advance would overflow
        { "开会", nullptr, std::nullopt, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const auto reminder = matchAll(QString::fromUtf8(c.title), wednesday()).reminder;
        if (!c.text) {
            EXPECT_FALSE(reminder);
            continue;
        }
        ASSERT_TRUE(reminder);
        EXPECT_EQ(reminder->text, QString::fromUtf8(c.text));
        EXPECT_EQ(reminder->amount, c.amount);
        EXPECT_EQ(reminder->unit, QString::fromUtf8(c.unit));
    }
}
