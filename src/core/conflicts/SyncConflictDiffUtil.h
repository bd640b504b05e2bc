#pragma once

#include "core/conflicts/SyncConflictFieldDiff.h"
#include "core/conflicts/SyncConflictFieldDisplayStyle.h"

#include <QList>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace tarnwick {

// The pieces a conflict comparison of two snapshots is made of: how a value reads as an integer
// or a list, the text two values are compared by, how a field is shown, and the display values
// of a task's fields. All pure; none of them fails.
class SyncConflictDiffUtil
{
public:
    // The fields in which the local and the server snapshot of a record of `entityType` differ:
    // a task's title first, then its date and time composites, then the other keys in code-unit
    // order; a task–tag link as one "relation" row. Sync bookkeeping is never compared. Moves and
    // re-assignments (the reference keys) are compared and carry the raw ids, which the caller
    // turns into titles.
    static QList<SyncConflictFieldDiff> diff(
        const QString &entityType, const QJsonObject &local, const QJsonObject &server);
    // The sync bookkeeping in which the two snapshots differ, raw values, shown below the fields.
    static QList<SyncConflictFieldDiff> metadataDiffsForDisplay(
        const QJsonObject &local, const QJsonObject &server);

    // The references whose change moves or re-assigns a record: its category, its parent and its
    // assignee. Unlike other id-like keys they are compared, so a conflict that is only a move
    // still shows what keeping either version does.
    static bool isReferenceKey(const QString &key);

    // Null gives `fallback`, an integer itself, another number its integer part; anything else
    // is read as decimal text, `fallback` when that fails.
    static qint64 asInt(const QJsonValue &value, qint64 fallback = 0);
    // A list, or JSON text holding one; anything else (blank, "null", bad JSON) is empty.
    static QJsonArray safeDecodeJsonList(const QJsonValue &value);
    // The text the two sides of `key` are compared by: lists as text ("[]" when empty, image
    // lists in any order), timestamps as integers ("0" when unset), the rest as text.
    static QString normByField(const QString &key, const QJsonValue &value);
    static QString canonicalizeStringListJsonIgnoringOrder(const QJsonValue &value);

    static bool isIgnoredKey(const QString &key);
    static bool isListKey(const QString &key);
    static bool isTimestampKey(const QString &key);
    static bool isCompactKey(const QString &key);
    static bool isReplacedTodoKey(const QString &key);
    // Ends in "Id" or "Ids" (case-sensitive): references compared through their titles.
    static bool isIdLikeKey(const QString &key);
    static bool isRepeatOrCalendarKey(const QString &key);
    static SyncConflictFieldDisplayStyle styleOf(const QString &key);

    // The composites a task's date and time fields are compared by; none when incomplete.
    static std::optional<QString> buildYmd(
        const QJsonValue &year, const QJsonValue &month, const QJsonValue &day);
    static std::optional<QString> buildHm(const QJsonValue &hour, const QJsonValue &minute);
    static std::optional<QString> buildMd(const QJsonValue &month, const QJsonValue &day);
    static std::optional<QString> buildLunarMdText(const QJsonValue &month, const QJsonValue &day);

    // What the dialog shows for one field of a task, read in the context of the same side's
    // snapshot (reminders depend on whether the task has a time).
    static QJsonValue formatDisplayValueForTodo(
        const QString &key, const QJsonValue &raw, const QJsonObject &snapshot);

    // The four-line text a task–tag link is shown by.
    static QString formatSide(const QJsonObject &snapshot);

    // The plain text form of a value: text unchanged, numbers in decimal, booleans as
    // true/false, lists and maps as compact JSON, null empty.
    static QString textForm(const QJsonValue &value);
};

} // namespace tarnwick
