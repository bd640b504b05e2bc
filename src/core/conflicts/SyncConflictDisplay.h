#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The texts of the sync conflict dialog: what the record is called, each field's label and how a
// value reads. Pure; no input makes them fail.
class SyncConflictDisplay
{
public:
    static constexpr int kCompactTextLength = 300;
    static constexpr int kCompactListItems = 5;

    // "待办", "清单", …; the type itself for a type without a label.
    static QString entityLabel(const QString &entityType);
    // The record's title (from the local snapshot when it has any key, else the server's) or the
    // type's stand-in ("未命名待办", "番茄记录", …).
    static QString primaryText(
        const QString &entityType, const QJsonObject &local, const QJsonObject &server);
    // "标题（title）", "日期（dateYear/dateMonth/dateDay）", "字段（serverRev）".
    static QString fieldLabel(const QString &key);
    // A value in the dialog: timestamps as local date and time, booleans as 是/否, lists and maps
    // as JSON, texts as they are; compact shortens lists to 5 items and texts to 300 units
    // (never half a character). Unset values read "未设置" ("[]" for list keys).
    static QString formatValue(const QString &key, const QJsonValue &value, bool compact);
    static QString formatTimestamp(const QJsonValue &value);
    // The text one side of a character difference shows: "未设置" for null and the empty text.
    static QString asDisplayText(const QJsonValue &value);
    // The picture addresses of an image list value (a list, or JSON text of one); blank ones
    // dropped.
    static QStringList decodeUrls(const QJsonValue &value);

    // One stretch of a column of the side-by-side text view.
    struct Span
    {
        QString text;
        bool onlyHere = false; // text only this side has
        bool operator==(const Span &) const = default;
    };
    // The column of one side: its own text with what only it has marked (the difference of the
    // local against the server text, at most 0.3 s of work, read as a person would, no surrogate
    // pair cut); the other side's text is left out. A column with nothing to show shows its own
    // text plainly.
    static QList<Span> splitSideSpans(const QString &local, const QString &server, bool localSide);
};

} // namespace tarnwick
