/*
 * Checks the rules by which two JSON snapshots of one entity are compared and shown to the user
 * when a sync conflict arises. Normal forms decide whether two values mean the same, diff lists
 * the fields that differ for an entity type, and each difference carries the display value of both
 * sides and a style. The bookkeeping fields have a separate list of their own. Most tests are
 * tables of JSON texts turned into values by small helpers, and they need neither a database nor
 * any setup.
 */
#include "core/conflicts/SyncConflictDiffUtil.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

using Style = SyncConflictFieldDisplayStyle;

// Wraps the text in an array because a JSON document in Qt is read from an array or object, not
// from a bare value: 5 becomes [5] and its first element is returned. Text that does not parse
// gives an undefined value.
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
    // Both sides are JSON texts, so "\"5\"" is the string 5 and "5" the number. Empty forms of the
    // reminder list are matched after trimming and regardless of case. A timestamp loses its
    // fraction, so 1700000000000.7 equals the text 1700000000000. Image lists ignore order but not
    // repeats: one "a" differs from two.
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
        // Compares only the two normal forms with each other; what a normal form looks like is
        // left open, so it may change as long as equal meanings still meet.
        EXPECT_EQ(SyncConflictDiffUtil::normByField(key, json(row.a))
                == SyncConflictDiffUtil::normByField(key, json(row.b)),
            row.same);
    }
}

// Integers are read from numbers (truncated toward zero) and decimal text, with the caller's
// default for null and for what does not parse.
TEST(SyncConflictDiffUtil, AsIntReadsNumbersAndText)
{
    // A fallback other than 0 shows that the default was used and not a parsed zero: true with
    // fallback 3 gives 3, not 1. The last row is 2^53 + 1, which a double cannot hold, so it
    // passes only if the number is read as a 64-bit integer.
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
    // Style follows the key name alone. The prefix "end" is enough for changedOnly, so endDate and
    // startDate are shown differently, and a key without a rule of its own, such as color, gets
    // its full value.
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
    // The suffix match is case-sensitive: "valid" ends in a lower-case "id" and so is not a
    // reference.
    EXPECT_FALSE(SyncConflictDiffUtil::isIdLikeKey(QStringLiteral("valid")));
}

// Dates, times and yearly days are shown only when complete; lunar days by their names.
TEST(SyncConflictDiffUtil, CompositesOfDatesAndTimes)
{
    EXPECT_EQ(SyncConflictDiffUtil::buildYmd(2025, 3, 7), QStringLiteral("2025-03-07"));
    // In a date 0 means not set, so one missing part drops the whole date and no partial one is
    // shown.
    EXPECT_EQ(SyncConflictDiffUtil::buildYmd(0, 3, 7), std::nullopt);
    // Parts may arrive as text, and the year is padded to four digits without guessing a century.
    EXPECT_EQ(SyncConflictDiffUtil::buildYmd(QStringLiteral("25"), 3, 7), QStringLiteral("0025-03-07"));
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(9, 5), QStringLiteral("09:05"));
    // Unlike in dates, 0 is a real value here: midnight must be shown, and only a negative or null
    // part means no time.
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(0, 0), QStringLiteral("00:00"));
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(-1, 5), std::nullopt);
    EXPECT_EQ(SyncConflictDiffUtil::buildHm(QJsonValue(), 5), std::nullopt);
    EXPECT_EQ(SyncConflictDiffUtil::buildMd(3, 7), QStringLiteral("3月7日"));
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(1, 5), QStringLiteral("正月初五"));
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(12, 30), QStringLiteral("腊月三十"));
    // A month without a lunar name falls back to plain numbers, while 0 still counts as missing.
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(13, 5), QStringLiteral("13月5日"));
    EXPECT_EQ(SyncConflictDiffUtil::buildLunarMdText(0, 5), std::nullopt);
}

// A task's numbers and lists are shown in words; reminders depend on whether the task has a time.
TEST(SyncConflictDiffUtil, TaskDisplayValues)
{
    // Two snapshots that differ only in having a time; -1 in both parts marks the task as all-day,
    // which changes how the same reminder offsets are read.
    const QJsonObject timed { { QStringLiteral("timeHour"), 9 }, { QStringLiteral("timeMinute"), 0 } };
    const QJsonObject allDay { { QStringLiteral("timeHour"), -1 }, { QStringLiteral("timeMinute"), -1 } };
    // Reminder offsets are milliseconds. With a time, 93720000 is 86400000 + 7200000 + 120000, so
    // 1 day, 2 hours and 2 minutes ahead. For an all-day task, 118800000 is one day plus 32400000,
    // and that rest is read as a clock time, 09:00. Lists are sorted before they are worded, so
    // [7,1] gives Monday, then Sunday. Numbers without a word, such as level 3 or weekday 9, stay
    // visible as numbers.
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
        // Just the reminder rows depend on the snapshot; the others pass an empty one.
        EXPECT_EQ(SyncConflictDiffUtil::formatDisplayValueForTodo(
                      QString::fromLatin1(row.key), json(row.raw), row.snapshot),
            row.expected)
            << row.key << " " << row.raw;
    }
}

// A task–tag link reads as four lines; the link id falls back to the wire spelling.
TEST(SyncConflictDiffUtil, FormatSideOfALink)
{
    // The first id is only a space, which counts as missing, so L1 is taken from the other
    // spelling. The absent tagIndexId still gets its line, with nothing after the equals sign.
    const QJsonObject link { { QStringLiteral("todoTagIndexId"), QStringLiteral(" ") },
        { QStringLiteral("todoTagsIndexId"), QStringLiteral("L1") },
        { QStringLiteral("todoIndexId"), QStringLiteral("T1") },
        { QStringLiteral("syncState"), QStringLiteral("2") } };
    EXPECT_EQ(SyncConflictDiffUtil::formatSide(link),
        QStringLiteral("todoTagsIndexId=L1\ntodoIndexId=T1\ntagIndexId=\nsyncState=2"));
}

namespace {

// Text that does not parse, or is not an object, gives an empty object, so a typing slip in a
// table row acts like a snapshot without fields.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Keeps the order of the differences, so the expectations built on it also fix the order in which
// fields are listed.
QStringList fieldsOf(const QList<SyncConflictFieldDiff> &diffs)
{
    QStringList fields;
    for (const SyncConflictFieldDiff &d : diffs) {
        fields.append(d.field);
    }
    return fields;
}

// One comparison and the fields it must yield.
struct DiffFieldsRow
{
    const char *type;
    const char *local;
    const char *server;
    QStringList fields;
};

// The trace names the type and both snapshots, since a failure inside the loop would otherwise not
// tell which row it came from.
void expectDiffFields(std::initializer_list<DiffFieldsRow> rows)
{
    for (const DiffFieldsRow &row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.local + " / " + row.server);
        EXPECT_EQ(fieldsOf(SyncConflictDiffUtil::diff(QString::fromLatin1(row.type), object(row.local),
                      object(row.server))),
            row.fields);
    }
}

} // namespace

// Which fields of two snapshots differ, per entity type: equal meanings are no difference, sync
// bookkeeping is never compared, a task's calendar fields come as composites, and the title
// leads.
TEST(SyncConflictDiffUtil, DiffListsTheDifferingFields)
{
    // Date parts are compared as one composite: with year 0 on both sides neither date is
    // complete, so differing months are no difference, while 9:05 against 9:06 yields "time". The
    // title comes first, then the composites, then the remaining keys alphabetically. A key the
    // code does not know, like newKey, is still reported when one side lacks it. A link reports
    // "relation" when its tag changes, but not when only the link's own id does. A category's
    // expanded flag is ignored.
    expectDiffFields({
        { "todo", R"({"importantLevel":5,"title":""})", R"({"importantLevel":"5","title":null})", {} },
        { "todo", R"({"todoNoticeList":"null","generateTime":""})",
            R"({"todoNoticeList":"[]","generateTime":"0"})", {} },
        { "todo", R"({"serverRev":3,"syncTime":1,"version":2,"userId":1,"nextRepeatDates":"[\"x\"]"})",
            R"({"serverRev":9,"syncTime":5,"version":7,"userId":2})", {} },
        { "todo", R"({"dateYear":2025,"dateMonth":3,"dateDay":7})",
            R"({"dateYear":2026,"dateMonth":3,"dateDay":7})", { "date" } },
        { "todo", R"({"dateYear":0,"dateMonth":3,"dateDay":7,"timeHour":-1,"timeMinute":5})",
            R"({"dateYear":0,"dateMonth":4,"dateDay":1,"timeHour":-1,"timeMinute":9})", {} },
        { "todo", R"({"archived":1,"content":"a","title":"x","complete":1,"timeHour":9,"timeMinute":5})",
            R"({"archived":0,"content":"b","title":"y","complete":0,"timeHour":9,"timeMinute":6})",
            { "title", "time", "archived", "complete", "content" } },
        { "todo", R"({"newKey":1})", R"({})", { "newKey" } },
        { "todo_tag", R"({"todoTagIndexId":"a","todoIndexId":"t","tagIndexId":"g","syncState":1})",
            R"({"todoTagsIndexId":"b","todoIndexId":"t","tagIndexId":"g","syncState":"1"})", {} },
        { "todo_tag", R"({"todoIndexId":"t","tagIndexId":"g","syncState":1})",
            R"({"todoIndexId":"t","tagIndexId":"h","syncState":1})", { "relation" } },
        { "summary", R"({"endDate":1,"startDate":2,"title":"a"})",
            R"({"endDate":3,"startDate":4,"title":"b"})", { "title", "endDate", "startDate" } },
        { "category", R"({"title":"工作","color":"#f00","expanded":1})",
            R"({"title":"工作","color":"#0f0","expanded":0})", { "color" } },
    });
}

// A difference carries what each side shows: display words for a task, raw values elsewhere,
// and the style its key is shown in.
TEST(SyncConflictDiffUtil, DiffValuesAndStyles)
{
    // Local dateYear 0 makes that side's date incomplete, and the weekday list is text on one side
    // and an array on the other, so both conversions are exercised.
    const QList<SyncConflictFieldDiff> todo = SyncConflictDiffUtil::diff(QStringLiteral("todo"),
        object(R"({"title":"买菜","repeatMode":5,"selectedWeeks":"[7,1]","dateYear":0})"),
        object(
            R"({"title":"买菜和水果","repeatMode":0,"selectedWeeks":[1],"dateYear":2025,"dateMonth":1,"dateDay":2})"));
    ASSERT_EQ(fieldsOf(todo), (QStringList { "title", "date", "repeatMode", "selectedWeeks" }));
    EXPECT_EQ(todo[0], (SyncConflictFieldDiff { "title", "买菜", "买菜和水果", Style::splitTextDiff }));
    // The side without a complete date carries a null value, leaving it to the caller how to show
    // an absent date.
    EXPECT_EQ(todo[1], (SyncConflictFieldDiff { "date", QJsonValue(), "2025-01-02", Style::changedOnly }));
    EXPECT_EQ(todo[2], (SyncConflictFieldDiff { "repeatMode", "艾宾浩斯", "不重复", Style::changedOnly }));
    EXPECT_EQ(todo[3], (SyncConflictFieldDiff { "selectedWeeks", "一、日", "一", Style::changedOnly }));

    const QList<SyncConflictFieldDiff> tag = SyncConflictDiffUtil::diff(
        QStringLiteral("tag"), object(R"({"title":"a"})"), object(R"({"title":5})"));
    ASSERT_EQ(tag.size(), 1);
    // For a tag nothing is worded or converted: the server's 5 stays a number beside the local
    // text.
    EXPECT_EQ(tag[0], (SyncConflictFieldDiff { "title", "a", 5, Style::splitTextDiff }));

    // Just syncState differs, which is enough to report the relation; the blank link id on the
    // local side is replaced by L and so matches the server's.
    const QList<SyncConflictFieldDiff> link = SyncConflictDiffUtil::diff(QStringLiteral("todo_tag"),
        object(
            R"({"todoTagIndexId":" ","todoTagsIndexId":"L","todoIndexId":"t","tagIndexId":"g","syncState":-1})"),
        object(R"({"todoTagsIndexId":"L","todoIndexId":"t","tagIndexId":"g","syncState":100})"));
    ASSERT_EQ(link.size(), 1);
    EXPECT_EQ(link[0].style, Style::changedOnly);
    // Each side carries the whole link as text, so its unchanged lines are present too and
    // changedOnly has to pick out the differing one.
    EXPECT_EQ(link[0].localValue.toString(), "todoTagsIndexId=L\ntodoIndexId=t\ntagIndexId=g\nsyncState=-1");
}

// Moves and re-assignments are differences, carried as the raw ids for the caller to name; no
// assignee reads the same however it is stored, and other references stay uncompared.
TEST(SyncConflictDiffUtil, MovesAndAssignmentsAreCompared)
{
    expectDiffFields({
        { "todo", R"({"categoryIndexId":"c1"})", R"({"categoryIndexId":"c2"})", { "categoryIndexId" } },
        { "todo", R"({"categoryIndexId":""})", R"({"categoryIndexId":null})", {} },
        { "todo", R"({"parentIndexId":"p1","groupIndexId":"g1"})",
            R"({"parentIndexId":"","groupIndexId":"g2"})", { "parentIndexId" } },
        { "todo", R"({"assignedToUserId":0})", R"({"assignedToUserId":-1})", {} },
        { "todo", R"({"assignedToUserId":0,"assignedByUserId":3})", R"({"assignedToUserId":"12"})",
            { "assignedToUserId" } },
        { "category", R"({"parentIndexId":"a"})", R"({"parentIndexId":"b"})", { "parentIndexId" } },
        { "trob", R"({"todoIndexId":"a"})", R"({"todoIndexId":"b"})", {} },
    });
    const QList<SyncConflictFieldDiff> moved = SyncConflictDiffUtil::diff(
        QStringLiteral("todo"), object(R"({"categoryIndexId":"c1"})"), object(R"({"categoryIndexId":"c2"})"));
    EXPECT_EQ(moved.first(), (SyncConflictFieldDiff { "categoryIndexId", "c1", "c2", Style::fullValue }));
}

// The sync bookkeeping rows below the fields: the seven keys in their order, raw values, only
// where their normal forms differ.
TEST(SyncConflictDiffUtil, MetadataRows)
{
    // Four pairs drop out because their normal forms agree: syncTime "12" and 12.6 both give 12,
    // version is equal, "null" and "[]" are both empty lists, and an absent lastModifiedBy equals
    // null.
    const QList<SyncConflictFieldDiff> rows = SyncConflictDiffUtil::metadataDiffsForDisplay(
        object(
            R"({"lastModifiedDeviceId":"A","serverRev":7,"syncTime":"12","version":1,"nextRepeatDates":"null","syncState":1})"),
        object(
            R"({"lastModifiedDeviceId":"B","serverRev":"9","syncTime":12.6,"version":1,"nextRepeatDates":"[]","syncState":100,"lastModifiedBy":null})"));
    // The device id comes last although it sorts first among the JSON keys, so the order must come
    // from the fixed key list.
    ASSERT_EQ(fieldsOf(rows), (QStringList { "serverRev", "syncState", "lastModifiedDeviceId" }));
    // Normal forms only decide whether a row appears; the row itself keeps the number 7 and the
    // text "9" as they were stored.
    EXPECT_EQ(rows[0], (SyncConflictFieldDiff { "serverRev", 7, "9", Style::changedOnly }));
    EXPECT_TRUE(SyncConflictDiffUtil::metadataDiffsForDisplay({}, {}).isEmpty());
    EXPECT_EQ(fieldsOf(SyncConflictDiffUtil::metadataDiffsForDisplay(
                  object(R"({"version":"5"})"), object(R"({"version":5})"))),
        QStringList {});
}
