#include "core/conflicts/SyncConflictDisplay.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

QJsonValue displayJsonValue(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

QJsonObject displayJsonObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// What the dialog calls a record: the type's label and the title, or a stand-in when the title is
// empty or the type has none; the local snapshot is read unless it is empty.
TEST(SyncConflictDisplay, EntityLabelAndPrimaryText)
{
    const struct
    {
        const char *type;
        const char *local;
        const char *server;
        const char *label;
        const char *primary;
    } rows[] = {
        { "todo", R"({"title":""})", R"({"title":"云端"})", "待办", "未命名待办" },
        { "todo", "{}", R"({"title":"云端"})", "待办", "云端" },
        { "category", R"({"title":" 工作 "})", "{}", "清单", " 工作 " },
        { "tag", R"({"title":7})", "{}", "标签", "7" },
        { "summary", R"({"title":null})", "{}", "总结", "总结" },
        { "tomato", R"({"title":"x"})", "{}", "番茄", "番茄记录" },
        { "todo_tag", "{}", "{}", "标签绑定", "Todo 与 Tag 关联" },
        { "trob", "{}", "{}", "Trob", "Trob记录" },
        { "template", R"({"title":"模"})", "{}", "template", "template" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        const QString type = QString::fromLatin1(row.type);
        EXPECT_EQ(SyncConflictDisplay::entityLabel(type), QString::fromUtf8(row.label));
        EXPECT_EQ(SyncConflictDisplay::primaryText(
                      type, displayJsonObject(row.local), displayJsonObject(row.server)),
            QString::fromUtf8(row.primary));
    }
}

// Field labels: the label and the key, composites with their source keys, moves by their own
// labels, anything else as 字段.
TEST(SyncConflictDisplay, FieldLabels)
{
    EXPECT_EQ(SyncConflictDisplay::fieldLabel(QStringLiteral("title")), QStringLiteral("标题（title）"));
    EXPECT_EQ(SyncConflictDisplay::fieldLabel(QStringLiteral("date")),
        QStringLiteral("日期（dateYear/dateMonth/dateDay）"));
    EXPECT_EQ(SyncConflictDisplay::fieldLabel(QStringLiteral("selectedYearsDayLunar")),
        QStringLiteral("每年重复日期（农历）（selectedYearsMonthLunar/selectedYearsDayLunar）"));
    EXPECT_EQ(SyncConflictDisplay::fieldLabel(QStringLiteral("categoryIndexId")),
        QStringLiteral("所属清单（categoryIndexId）"));
    EXPECT_EQ(
        SyncConflictDisplay::fieldLabel(QStringLiteral("serverRev")), QStringLiteral("字段（serverRev）"));
}

// How a value reads, compact or whole: timestamps, booleans, lists cut at five items, texts and
// maps cut at 300 units (never inside a character), unset values.
TEST(SyncConflictDisplay, FormatValue)
{
    const qint64 ms = QDateTime(QDate(2025, 3, 7), QTime(9, 5, 1)).toMSecsSinceEpoch();
    const QString long300 = QString(300, QLatin1Char('a'));
    const QString emoji = QString(299, QLatin1Char('a')) + QStringLiteral("😀");
    const struct
    {
        const char *key;
        QJsonValue value;
        bool compact;
        QString shown;
    } rows[] = {
        { "generateTime", ms, true, QStringLiteral("2025-03-07 09:05:01") },
        { "deleteTime", QString::number(ms), false, QStringLiteral("2025-03-07 09:05:01") },
        { "completeTime", 0, false, QStringLiteral("未设置") },
        { "completeTime", QStringLiteral("soon"), false, QStringLiteral("未设置") },
        { "archivedTime", QJsonValue(), true, QStringLiteral("未设置") },
        { "complete", true, true, QStringLiteral("是") },
        { "todoNoticeList", displayJsonValue("[1,2,3,4,5,6,7]"), true,
            QStringLiteral("[1,2,3,4,5]…（共 7 项）") },
        { "todoNoticeList", displayJsonValue("[1,2,3,4,5,6,7]"), false, QStringLiteral("[1,2,3,4,5,6,7]") },
        { "todoNoticeList", displayJsonValue("[]"), true, QStringLiteral("[]") },
        { "todoNoticeList", QStringLiteral(" NULL "), true, QStringLiteral("[]") },
        { "title", QStringLiteral("null"), false, QStringLiteral("未设置") },
        { "title", QStringLiteral("  a  "), false, QStringLiteral("  a  ") },
        { "title", QStringLiteral("  a  "), true, QStringLiteral("a") },
        { "content", long300, true, long300 },
        { "content", long300 + QLatin1Char('b'), true, long300 + QStringLiteral("…（已截断）") },
        { "content", emoji + QLatin1Char('b'), true,
            QString(299, QLatin1Char('a')) + QStringLiteral("…（已截断）") },
        { "importantLevel", 3, true, QStringLiteral("3") },
        { "misc", displayJsonValue(R"({"a":1})"), false, QStringLiteral(R"({"a":1})") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.shown.toStdString());
        EXPECT_EQ(SyncConflictDisplay::formatValue(QString::fromLatin1(row.key), row.value, row.compact),
            row.shown);
    }
    EXPECT_EQ(SyncConflictDisplay::asDisplayText(QString()), QStringLiteral("未设置"));
    EXPECT_EQ(SyncConflictDisplay::asDisplayText(5), QStringLiteral("5"));
}

// Picture addresses come from a list or its JSON text; anything else, and blank entries, give
// none.
TEST(SyncConflictDisplay, DecodeUrls)
{
    EXPECT_EQ(SyncConflictDisplay::decodeUrls(displayJsonValue(R"(["https://a/1.png"," ",""])")),
        QStringList { QStringLiteral("https://a/1.png") });
    EXPECT_EQ(SyncConflictDisplay::decodeUrls(QStringLiteral(R"(["https://b/2.png"])")),
        QStringList { QStringLiteral("https://b/2.png") });
    for (const QJsonValue &none : { QJsonValue(QStringLiteral("null")), QJsonValue(QStringLiteral("[oops")),
             QJsonValue(5), QJsonValue() }) {
        EXPECT_TRUE(SyncConflictDisplay::decodeUrls(none).isEmpty());
    }
}

// Each column of the side-by-side view marks only what its own side has, in the same difference;
// a side with nothing shows its own text, and no emoji is split.
TEST(SyncConflictDisplay, SplitSideSpans)
{
    using Span = SyncConflictDisplay::Span;
    const QString local = QStringLiteral("买菜和水果");
    const QString server = QStringLiteral("买菜和牛奶");
    EXPECT_EQ(SyncConflictDisplay::splitSideSpans(local, server, true),
        (QList<Span> { { QStringLiteral("买菜和"), false }, { QStringLiteral("水果"), true } }));
    EXPECT_EQ(SyncConflictDisplay::splitSideSpans(local, server, false),
        (QList<Span> { { QStringLiteral("买菜和"), false }, { QStringLiteral("牛奶"), true } }));
    EXPECT_EQ(SyncConflictDisplay::splitSideSpans(QStringLiteral("未设置"), QString(), false),
        (QList<Span> { { QString(), false } }));
    const QList<Span> emoji
        = SyncConflictDisplay::splitSideSpans(QStringLiteral("a😀"), QStringLiteral("a😃"), true);
    for (const Span &span : emoji) {
        EXPECT_FALSE(span.text.startsWith(QChar(0xDE00)) || span.text.endsWith(QChar(0xD83D)))
            << span.text.toStdString();
    }
}
