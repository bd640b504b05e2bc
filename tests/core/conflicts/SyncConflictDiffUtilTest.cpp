#include "core/conflicts/SyncConflictDiffUtil.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

using Style = SyncConflictFieldDisplayStyle;

QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

} // namespace

// Values that mean the same are compared as equal: text and number, null and empty text, the
// empty forms of a list and of a timestamp, and image lists in another order; reminders in
// another order are a difference.
TEST(SyncConflictDiffUtil, NormByFieldTreatsEqualMeaningsAlike)
{
    const struct
    {
        const char *key;
        const char *a;
        const char *b;
        bool same;
    } rows[] = {
        { "importantLevel", "5", "\"5\"", true },
        { "title", "null", "\"\"", true },
        { "title", "\" a\"", "\"a\"", false }, // plain text is not trimmed
        { "todoNoticeList", "null", "\"\"", true },
        { "todoNoticeList", "\"null\"", "\"[]\"", true },
        { "todoNoticeList", "\" NULL \"", "[]", true },
        { "todoNoticeList", "\"[300000,0]\"", "\"[0,300000]\"", false },
        { "generateTime", "null", "\"\"", true },
        { "generateTime", "\"0\"", "0", true },
        { "generateTime", "1700000000000.7", "\" 1700000000000 \"", true },
        { "subImages", "[\"b\",\"a\"]", "\"[\\\"a\\\",\\\"b\\\"]\"", true },
        { "subImages", "null", "\"\"", true },
        { "subImages", "[\"a\"]", "[\"a\",\"a\"]", false },
        { "complete", "true", "\"true\"", true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.key) + ": " + row.a + " / " + row.b);
        const QString key = QString::fromLatin1(row.key);
        EXPECT_EQ(SyncConflictDiffUtil::normByField(key, json(row.a))
                == SyncConflictDiffUtil::normByField(key, json(row.b)),
            row.same);
    }
}

// Integers are read from numbers (truncated toward zero) and decimal text, with the caller's
// default for null and for what does not parse.
TEST(SyncConflictDiffUtil, AsIntReadsNumbersAndText)
{
    const struct
    {
        const char *value;
        qint64 fallback;
        qint64 expected;
    } rows[] = {
        { "7", 0, 7 },
        { "-1.9", 0, -1 },
        { "\" 12 \"", 0, 12 },
        { "\"x\"", -1, -1 },
        { "null", -1, -1 },
        { "true", 3, 3 },
        { "[1]", 0, 0 },
        { "9007199254740993", 0, 9007199254740993LL },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(SyncConflictDiffUtil::asInt(json(row.value), row.fallback), row.expected) << row.value;
    }
}

// A key's display style; ids (…Id, …Ids) are references, "id" is not.
TEST(SyncConflictDiffUtil, StylesAndKeyKinds)
{
    const struct
    {
        const char *key;
        Style style;
    } rows[] = {
        { "title", Style::splitTextDiff },
        { "content", Style::unifiedLineDiff },
        { "relation", Style::changedOnly },
        { "subImages", Style::changedOnly },
        { "timeZone", Style::changedOnly },
        { "endDate", Style::changedOnly }, // starts with "end"
        { "startDate", Style::fullValue },
        { "isAllDay", Style::changedOnly },
        { "selectedYearsDayLunar", Style::changedOnly },
        { "color", Style::fullValue },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(SyncConflictDiffUtil::styleOf(QString::fromLatin1(row.key)), row.style) << row.key;
    }
    EXPECT_TRUE(SyncConflictDiffUtil::isIdLikeKey(QStringLiteral("categoryIndexId")));
    EXPECT_TRUE(SyncConflictDiffUtil::isIdLikeKey(QStringLiteral("assignedToUserId")));
    EXPECT_TRUE(SyncConflictDiffUtil::isIdLikeKey(QStringLiteral("tagIndexIds")));
    EXPECT_FALSE(SyncConflictDiffUtil::isIdLikeKey(QStringLiteral("id")));
    EXPECT_FALSE(SyncConflictDiffUtil::isIdLikeKey(QStringLiteral("valid")));
}

// Dates, times and yearly days are shown only when complete; lunar days by their names.
TEST(SyncConflictDiffUtil, CompositesOfDatesAndTimes)
{
    EXPECT_EQ(SyncConflictDiffUtil::buildYmd(2025, 3, 7), QStringLiteral("2025-03-07"));
    EXPECT_EQ(SyncConflictDiffUtil::buildYmd(0, 3, 7), std::nullopt);
    EXPECT_EQ(SyncConflictDiffUtil::buildYmd(QStringLiteral("25"), 3, 7), QStringLiteral("0025-03-07"));
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(9, 5), QStringLiteral("09:05"));
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(0, 0), QStringLiteral("00:00"));
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(-1, 5), std::nullopt);
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(QJsonValue(), 5), std::nullopt);
    EXPECT_EQ(SyncConflictDiffUtil::buildMd(3, 7), QStringLiteral("3月7日"));
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(1, 5), QStringLiteral("正月初五"));
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(12, 30), QStringLiteral("腊月三十"));
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(13, 5), QStringLiteral("13月5日"));
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(0, 5), std::nullopt);
}

// A task's numbers and lists are shown in words; reminders depend on whether the task has a time.
TEST(SyncConflictDiffUtil, TaskDisplayValues)
{
    const QJsonObject timed { { QStringLiteral("timeHour"), 9 }, { QStringLiteral("timeMinute"), 0 } };
    const QJsonObject allDay { { QStringLiteral("timeHour"), -1 }, { QStringLiteral("timeMinute"), -1 } };
    const struct
    {
        const char *key;
        const char *raw;
        QJsonObject snapshot;
        QJsonValue expected;
    } rows[] = {
        { "importantLevel", "3", {}, QStringLiteral("未知（3）") },
        { "importantLevel", "\"2\"", {}, QStringLiteral("非常重要") },
        { "repeatMode", "5", {}, QStringLiteral("艾宾浩斯") },
        { "isPeriod", "1", {}, QStringLiteral("是") },
        { "selectedWeeks", "\"[7,1]\"", {}, QStringLiteral("一、日") },
        { "selectedWeeks", "[9]", {}, QStringLiteral("9") },
        { "selectedWeeks", "\"\"", {}, QStringLiteral("无") },
        { "selectedMonths", "[15,1]", {}, QStringLiteral("1日、15日") },
        { "todoNoticeList", "null", timed, QStringLiteral("不提醒") },
        { "todoNoticeList", "\"[300000,0]\"", timed, QStringLiteral("准时\n提前5分钟") },
        { "todoNoticeList", "[93720000]", timed, QStringLiteral("提前1天2小时2分钟") },
        { "todoNoticeList", "[0]", allDay, QStringLiteral("当天（00:00）") },
        { "todoNoticeList", "[118800000]", allDay, QStringLiteral("提前 1 天（09:00）") },
        { "title", "\"买菜\"", {}, QStringLiteral("买菜") },
        { "color", "5", {}, 5 },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(SyncConflictDiffUtil::formatDisplayValueForTodo(
                      QString::fromLatin1(row.key), json(row.raw), row.snapshot),
            row.expected)
            << row.key << " " << row.raw;
    }
}

// A task–tag link reads as four lines; the link id falls back to the wire spelling.
TEST(SyncConflictDiffUtil, FormatSideOfALink)
{
    const QJsonObject link { { QStringLiteral("todoTagIndexId"), QStringLiteral(" ") },
        { QStringLiteral("todoTagsIndexId"), QStringLiteral("L1") },
        { QStringLiteral("todoIndexId"), QStringLiteral("T1") },
        { QStringLiteral("syncState"), QStringLiteral("2") } };
    EXPECT_EQ(SyncConflictDiffUtil::formatSide(link),
        QStringLiteral("todoTagsIndexId=L1\ntodoIndexId=T1\ntagIndexId=\nsyncState=2"));
}
