/*
 * Compares the local and the server snapshot of one record and returns the fields that differ,
 * each with a value per side and a display style. A task-tag link becomes a single row; other
 * records are walked over the union of both key sets, and a task also gets composites, such as a
 * whole date, in place of the raw parts. Comparing and showing are separate steps: the normalized
 * texts decide whether a row exists, the formatting and style functions only how it looks. The
 * sync bookkeeping has its own comparison with a fixed key order. Nothing but constant key lists
 * is kept between calls.
 */
#include "core/conflicts/SyncConflictDiffUtil.h"

#include "core/calendar/LunarUtil.h"
#include "core/toolkit/ConvertUtil.h"

#include <QJsonDocument>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tarnwick {

namespace {

// Qt reports whole and fractional numbers alike as Double, so the variant type tells them apart:
// an integer is held as a 64-bit LongLong. Callers rely on this before using toInteger.
bool conflictJsonIsInteger(const QJsonValue &value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

// Expects text that is already trimmed. The word null counts as unset in any letter case.
bool conflictIsBlankOrNull(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

// Callers pass only arrays and objects. Any other type would come out as {}, because toObject
// returns an empty object for it.
QString conflictCompactJson(const QJsonValue &value)
{
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// A number's integer part, or a text's decimal integer; `fallback` otherwise.
qint64 conflictIntegerOrFallback(const QJsonValue &value, qint64 fallback)
{
    // Integers leave here before the conversion to double, which would round values above 2^53.
    if (conflictJsonIsInteger(value)) {
        return value.toInteger();
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound lies just under the qint64 maximum of about 9.22e18. Casting a double outside
        // the integer range is undefined behaviour, so such numbers take the fallback.
        if (!std::isfinite(number) || std::fabs(number) > 9.2e18) {
            return fallback;
        }
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(std::trunc(number));
    }
    bool ok = false;
    // The whole text has to be an integer: " 42 " gives 42, while "42.5" gives the fallback.
    // Booleans, lists and objects also arrive here and fail the parse through their text form.
    const qint64 parsed = SyncConflictDiffUtil::textForm(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

// The integers of a list value (numbers truncated, decimal texts parsed), ascending.
QList<qint64> conflictNumbersOfList(const QJsonValue &value)
{
    QList<qint64> numbers;
    for (const QJsonValue &element : SyncConflictDiffUtil::safeDecodeJsonList(value)) {
        // A number outside the integer range stays in the list as 0, whereas unreadable text is
        // dropped, as are nulls, booleans and nested lists.
        if (element.isDouble()) {
            numbers.append(conflictIntegerOrFallback(element, 0));
        } else if (element.isString()) {
            bool ok = false;
            const qint64 parsed = element.toString().trimmed().toLongLong(&ok, 10);
            if (ok) {
                numbers.append(parsed);
            }
        }
    }
    // Sorting here makes the shown order independent of the stored one. Duplicates stay.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Keeps the raw number visible, so two different unknown codes still look different.
QString conflictUnknown(qint64 n)
{
    return QStringLiteral("未知（%1）").arg(n);
}

// Fills with zeros on the left up to `width` and never cuts: with width 2, 5 becomes "05" and 123
// stays "123".
QString conflictPad(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Splits a millisecond offset by integer division, dropping seconds. For a task with a time,
// 5400000 is 90 whole minutes, hence 0 days, 1 hour and 30 minutes: "提前1小时30分钟". Without a time,
// the part beyond whole days is read as a clock time instead.
QString conflictReminderLine(qint64 offsetMs, bool hasTime)
{
    const qint64 wholeMinutes = offsetMs / 60000;
    const qint64 days = offsetMs / 86400000;
    const qint64 hours = (offsetMs / 3600000) % 24;
    const qint64 minutes = wholeMinutes % 60;
    if (hasTime) {
        // An offset of less than one minute counts as on time, since the seconds are already gone.
        if (wholeMinutes == 0) {
            return QStringLiteral("准时");
        }
        QString line = QStringLiteral("提前");
        if (days > 0) {
            line += QStringLiteral("%1天").arg(days);
        }
        if (hours > 0) {
            line += QStringLiteral("%1小时").arg(hours);
        }
        if (minutes > 0) {
            line += QStringLiteral("%1分钟").arg(minutes);
        }
        return line;
    }
    // In C++ the remainder of a negative number is negative or zero, so a day is added before the
    // second modulo to stay within 0 to 1439: -60 minutes becomes 1380, shown as 23:00.
    const qint64 minuteOfDay = ((wholeMinutes % 1440) + 1440) % 1440;
    const QString clock
        = conflictPad(minuteOfDay / 60, 2) + QLatin1Char(':') + conflictPad(minuteOfDay % 60, 2);
    // For example 118800000 ms is 1 day and 1980 whole minutes; 1980 % 1440 is 540, so the line
    // reads "提前 1 天（09:00）".
    if (days != 0) {
        return QStringLiteral("提前 %1 天（%2）").arg(days).arg(clock);
    }
    return QStringLiteral("当天（%1）").arg(clock);
}

// The text a side's value is compared and shown by, null as the empty text.
QString conflictTextOrEmpty(const QJsonValue &value)
{
    return SyncConflictDiffUtil::textForm(value);
}

// An incomplete composite travels as JSON null, not as empty text, so the row still says that the
// side has no value.
QJsonValue conflictOptionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// A reference compared by what it names: no assignee (0, -1, none) is one value, and a blank id
// names nothing.
QString conflictReferenceForm(const QString &key, const QJsonValue &value)
{
    // Ids below 1 all map to the empty text, so a missing assignee on one side and 0 on the other
    // make no row, while 0 against 5 does.
    if (key == QLatin1String("assignedToUserId")) {
        const qint64 id = SyncConflictDiffUtil::asInt(value, 0);
        return id >= 1 ? QString::number(id) : QString();
    }
    return SyncConflictDiffUtil::textForm(value).trimmed();
}

// Compares a link by its two ends and its sync state. The link's own id is printed by formatSide
// but not compared, so a difference in that id alone gives no row.
QList<SyncConflictFieldDiff> conflictTodoTagDiff(const QJsonObject &local, const QJsonObject &server)
{
    const auto sameText = [&](const char *key) {
        return conflictTextOrEmpty(local.value(QLatin1String(key)))
            == conflictTextOrEmpty(server.value(QLatin1String(key)));
    };
    // The sync state counts for links, although diff skips that key for other records. A missing
    // state reads as 0.
    const bool sameState = SyncConflictDiffUtil::asInt(local.value(QLatin1String("syncState")))
        == SyncConflictDiffUtil::asInt(server.value(QLatin1String("syncState")));
    if (sameText("todoIndexId") && sameText("tagIndexId") && sameState) {
        return {};
    }
    return { SyncConflictFieldDiff { QStringLiteral("relation"), SyncConflictDiffUtil::formatSide(local),
        SyncConflictDiffUtil::formatSide(server), SyncConflictFieldDisplayStyle::changedOnly } };
}

// The six composites of a task's calendar fields, in display order.
void conflictAddTodoComposites(
    const QJsonObject &local, const QJsonObject &server, QList<SyncConflictFieldDiff> &out)
{
    using Build = std::function<std::optional<QString>(const QJsonObject &)>;
    // Each helper returns a closure that outlives the call, so the parameters are captured by
    // value. The copied pointers refer to string literals, which live as long as the program.
    const auto ymd = [](const char *y, const char *m, const char *d) -> Build {
        return [=](const QJsonObject &o) {
            return SyncConflictDiffUtil::buildYmd(
                o.value(QLatin1String(y)), o.value(QLatin1String(m)), o.value(QLatin1String(d)));
        };
    };
    const auto hm = [](const char *h, const char *m) -> Build {
        return [=](const QJsonObject &o) {
            return SyncConflictDiffUtil::buildHm(o.value(QLatin1String(h)), o.value(QLatin1String(m)));
        };
    };
    // The array order is the row order. The last two names equal raw snapshot keys, which
    // isReplacedTodoKey keeps out of the later key loop; otherwise those fields would appear
    // twice.
    const std::pair<QString, Build> composites[] = {
        { QStringLiteral("date"), ymd("dateYear", "dateMonth", "dateDay") },
        { QStringLiteral("date2"), ymd("dateYear2", "dateMonth2", "dateDay2") },
        { QStringLiteral("time"), hm("timeHour", "timeMinute") },
        { QStringLiteral("time2"), hm("timeHour2", "timeMinute2") },
        { QStringLiteral("selectedYearsDay"),
            [](const QJsonObject &o) {
                return SyncConflictDiffUtil::buildMd(
                    o.value(QLatin1String("selectedYearsMonth")), o.value(QLatin1String("selectedYearsDay")));
            } },
        { QStringLiteral("selectedYearsDayLunar"),
            [](const QJsonObject &o) {
                return SyncConflictDiffUtil::buildLunarMdText(
                    o.value(QLatin1String("selectedYearsMonthLunar")),
                    o.value(QLatin1String("selectedYearsDayLunar")));
            } },
    };
    for (const auto &[field, build] : composites) {
        const std::optional<QString> a = build(local);
        const std::optional<QString> b = build(server);
        // Two incomplete composites are both nullopt and count as equal, so a year that differs
        // while both days are missing makes no date row.
        if (a != b) {
            out.append({ field, conflictOptionalText(a), conflictOptionalText(b),
                SyncConflictFieldDisplayStyle::changedOnly });
        }
    }
}

} // namespace

QList<SyncConflictFieldDiff> SyncConflictDiffUtil::diff(
    const QString &entityType, const QJsonObject &local, const QJsonObject &server)
{
    // Links leave before the key loop, where their id keys would be skipped as id-like.
    if (entityType == QLatin1String("todo_tag")) {
        return conflictTodoTagDiff(local, server);
    }
    const bool isTodo = entityType == QLatin1String("todo");
    // Builds the union of both key sets without duplicates, so a key present on one side only is
    // still examined.
    QStringList keys = local.keys();
    for (const QString &key : server.keys()) {
        if (!local.contains(key)) {
            keys.append(key);
        }
    }
    // The server-only keys were appended at the end, so the union has to be sorted again to give a
    // stable row order.
    std::sort(keys.begin(), keys.end(), ConvertUtil::lessByCodeUnits);

    QList<SyncConflictFieldDiff> out;
    // The composites go in before the loop, which places them ahead of the plain keys.
    if (isTodo) {
        conflictAddTodoComposites(local, server, out);
    }
    for (const QString &key : keys) {
        if (isIgnoredKey(key) || (isTodo && isReplacedTodoKey(key))) {
            continue;
        }
        // A key absent from one side reads as Undefined, which the comparison treats like an
        // explicit null.
        const QJsonValue a = local.value(key);
        const QJsonValue b = server.value(key);
        // This test has to come before isIdLikeKey: all three reference keys end in "Id" and would
        // otherwise be skipped with the remaining ids.
        if (isReferenceKey(key)) {
            if (conflictReferenceForm(key, a) == conflictReferenceForm(key, b)) {
                continue;
            }
        } else if (isIdLikeKey(key) || normByField(key, a) == normByField(key, b)) {
            continue;
        }
        // Each side is formatted with its own snapshot, because the reminder text depends on that
        // side's time. Other record types keep their raw values in the row.
        if (isTodo) {
            out.append({ key, formatDisplayValueForTodo(key, a, local),
                formatDisplayValueForTodo(key, b, server), styleOf(key) });
        } else {
            out.append({ key, a, b, styleOf(key) });
        }
    }
    const auto title = std::find_if(out.begin(), out.end(),
        [](const SyncConflictFieldDiff &d) { return d.field == QLatin1String("title"); });
    // Rotating moves the title to the front and keeps the order of the rows before it: date,
    // content, title becomes title, date, content.
    if (title != out.end() && title != out.begin()) {
        std::rotate(out.begin(), title, title + 1);
    }
    return out;
}

QList<SyncConflictFieldDiff> SyncConflictDiffUtil::metadataDiffsForDisplay(
    const QJsonObject &local, const QJsonObject &server)
{
    // Brings a sync time to one integer text: a number and its decimal text match, and null, blank
    // or unreadable values all become "0". This key needs its own form because isTimestampKey does
    // not list it.
    const auto syncTimeForm = [](const QJsonValue &v) -> QString {
        if (v.isNull() || v.isUndefined()) {
            return QStringLiteral("0");
        }
        if (v.isDouble()) {
            return QString::number(conflictIntegerOrFallback(v, 0));
        }
        bool ok = false;
        const qint64 parsed = textForm(v).trimmed().toLongLong(&ok, 10);
        return QString::number(ok ? parsed : 0);
    };
    // The order of this list is the order of the rows.
    static const QStringList keys = { QStringLiteral("nextRepeatDates"), QStringLiteral("serverRev"),
        QStringLiteral("syncState"), QStringLiteral("syncTime"), QStringLiteral("version"),
        QStringLiteral("lastModifiedBy"), QStringLiteral("lastModifiedDeviceId") };
    QList<SyncConflictFieldDiff> out;
    for (const QString &key : keys) {
        const QJsonValue a = local.value(key);
        const QJsonValue b = server.value(key);
        // Sync times and repeat dates go through their normalized forms, so an unset value and its
        // default do not differ. The other keys compare by plain text, where null equals the empty
        // text but not 0.
        const bool same = key == QLatin1String("syncTime") ? syncTimeForm(a) == syncTimeForm(b)
            : key == QLatin1String("nextRepeatDates")      ? normByField(key, a) == normByField(key, b)
                                                           : textForm(a) == textForm(b);
        if (!same) {
            out.append({ key, a, b, SyncConflictFieldDisplayStyle::changedOnly });
        }
    }
    return out;
}

// A key added here also needs a fitting form in conflictReferenceForm, which compares everything
// but the assignee as trimmed text.
bool SyncConflictDiffUtil::isReferenceKey(const QString &key)
{
    return key == QLatin1String("categoryIndexId") || key == QLatin1String("parentIndexId")
        || key == QLatin1String("assignedToUserId");
}

QString SyncConflictDiffUtil::textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Integers are printed digit by digit; the floating-point branch could switch large ones
        // to exponent notation.
        if (conflictJsonIsInteger(value)) {
            return QString::number(value.toInteger());
        }
        // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return conflictCompactJson(value);
    }
    return {};
}

// Numbers beyond the integer range and booleans also give `fallback`. Callers for which 0 is a
// real value, such as an hour, pass -1 to tell unset from zero.
qint64 SyncConflictDiffUtil::asInt(const QJsonValue &value, qint64 fallback)
{
    if (value.isNull() || value.isUndefined()) {
        return fallback;
    }
    return conflictIntegerOrFallback(value, fallback);
}

QJsonArray SyncConflictDiffUtil::safeDecodeJsonList(const QJsonValue &value)
{
    if (value.isArray()) {
        return value.toArray();
    }
    if (!value.isString()) {
        return {};
    }
    const QString trimmed = value.toString().trimmed();
    if (conflictIsBlankOrNull(trimmed)) {
        return {};
    }
    // A failed parse yields a document that is not an array, so malformed text and a JSON object
    // both end as an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    return document.isArray() ? document.array() : QJsonArray();
}

// Turns each element into text, sorts the texts and writes them as compact JSON, so ["b","a"] and
// ["a","b"] give the same result. Duplicates are kept, so a repeated image still counts as a
// difference. A real array and JSON text holding the same array also match.
QString SyncConflictDiffUtil::canonicalizeStringListJsonIgnoringOrder(const QJsonValue &value)
{
    const auto sortedList = [](const QJsonArray &list) {
        QStringList texts;
        for (const QJsonValue &element : list) {
            texts.append(textForm(element));
        }
        std::sort(texts.begin(), texts.end(), ConvertUtil::lessByCodeUnits);
        return conflictCompactJson(QJsonArray::fromStringList(texts));
    };
    if (value.isNull() || value.isUndefined()) {
        return QStringLiteral("[]");
    }
    if (value.isArray()) {
        return sortedList(value.toArray());
    }
    if (value.isString()) {
        const QString trimmed = value.toString().trimmed();
        if (conflictIsBlankOrNull(trimmed)) {
            return QStringLiteral("[]");
        }
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
        // Text that is not a JSON array is compared as it stands, trimmed, rather than being
        // treated as an empty list.
        return document.isArray() ? sortedList(document.array()) : trimmed;
    }
    return textForm(value).trimmed();
}

// The result is only for comparing, not for showing. The list keys are tested first, then
// timestamps; a key in neither group falls through to its unmodified text form.
QString SyncConflictDiffUtil::normByField(const QString &key, const QJsonValue &value)
{
    const bool isNull = value.isNull() || value.isUndefined();
    if (isListKey(key)) {
        // Only image lists ignore order. This comes before the null check because the canonical
        // form handles null itself.
        if (key == QLatin1String("subImages")) {
            return canonicalizeStringListJsonIgnoringOrder(value);
        }
        if (isNull) {
            return QStringLiteral("[]");
        }
        // A real array becomes compact JSON, while list text is used as written apart from outer
        // blanks, so the order of elements counts here.
        if (!value.isString()) {
            return textForm(value);
        }
        const QString trimmed = value.toString().trimmed();
        return conflictIsBlankOrNull(trimmed) ? QStringLiteral("[]") : trimmed;
    }
    if (isTimestampKey(key)) {
        if (isNull) {
            return QStringLiteral("0");
        }
        // Handled apart from text so that a fractional number is truncated, where the integer
        // parse below would reject it and give 0.
        if (value.isDouble()) {
            return QString::number(conflictIntegerOrFallback(value, 0));
        }
        const QString trimmed = textForm(value).trimmed();
        if (conflictIsBlankOrNull(trimmed)) {
            return QStringLiteral("0");
        }
        bool ok = false;
        const qint64 parsed = trimmed.toLongLong(&ok, 10);
        return QString::number(ok ? parsed : 0);
    }
    return textForm(value);
}

// These keys never make a row in diff, except that links are compared separately. "id" and "uuid"
// must be listed because the suffix test in isIdLikeKey is case-sensitive and misses them.
bool SyncConflictDiffUtil::isIgnoredKey(const QString &key)
{
    static const QStringList keys = { QStringLiteral("id"), QStringLiteral("uuid"), QStringLiteral("ownerId"),
        QStringLiteral("userId"), QStringLiteral("serverRev"), QStringLiteral("lastModifiedBy"),
        QStringLiteral("lastModifiedDeviceId"), QStringLiteral("syncState"), QStringLiteral("syncTime"),
        QStringLiteral("version"), QStringLiteral("trend"), QStringLiteral("brand"), QStringLiteral("model"),
        QStringLiteral("expanded"), QStringLiteral("isSample"), QStringLiteral("syncConflictState"),
        QStringLiteral("nextRepeatDates") };
    return keys.contains(key);
}

// Membership also decides the display of an unset value: a key listed here shows "[]".
bool SyncConflictDiffUtil::isListKey(const QString &key)
{
    static const QStringList keys
        = { QStringLiteral("subImages"), QStringLiteral("todoNoticeList"), QStringLiteral("selectedWeeks"),
              QStringLiteral("selectedMonths"), QStringLiteral("nextRepeatDates") };
    return keys.contains(key);
}

// Listing a key here changes both sides of the work: it is compared as an integer and displayed as
// a local date and time.
bool SyncConflictDiffUtil::isTimestampKey(const QString &key)
{
    static const QStringList keys = { QStringLiteral("generateTime"), QStringLiteral("completeTime"),
        QStringLiteral("deleteTime"), QStringLiteral("archivedTime"), QStringLiteral("deprecatedTime"),
        QStringLiteral("startDate"), QStringLiteral("endDate") };
    return keys.contains(key);
}

// Contains every key of isListKey as well. A list key added there but not here gets the full-value
// style, unless its name matches a repeat or calendar key.
bool SyncConflictDiffUtil::isCompactKey(const QString &key)
{
    static const QStringList keys
        = { QStringLiteral("subImages"), QStringLiteral("todoNoticeList"), QStringLiteral("selectedWeeks"),
              QStringLiteral("selectedMonths"), QStringLiteral("nextRepeatDates"), QStringLiteral("topTrend"),
              QStringLiteral("powerfulNotice"), QStringLiteral("timeZoneMode"), QStringLiteral("timeZone") };
    return keys.contains(key);
}

// The raw parts the composites are built from. A part that a composite reads should be listed
// here, or the same change shows up once in the composite and once by itself.
bool SyncConflictDiffUtil::isReplacedTodoKey(const QString &key)
{
    static const QStringList keys = { QStringLiteral("dateYear"), QStringLiteral("dateMonth"),
        QStringLiteral("dateDay"), QStringLiteral("dateYear2"), QStringLiteral("dateMonth2"),
        QStringLiteral("dateDay2"), QStringLiteral("timeHour"), QStringLiteral("timeMinute"),
        QStringLiteral("timeHour2"), QStringLiteral("timeMinute2"), QStringLiteral("selectedYearsMonth"),
        QStringLiteral("selectedYearsDay"), QStringLiteral("selectedYearsMonthLunar"),
        QStringLiteral("selectedYearsDayLunar") };
    return keys.contains(key);
}

bool SyncConflictDiffUtil::isIdLikeKey(const QString &key)
{
    return key.endsWith(QLatin1String("Id")) || key.endsWith(QLatin1String("Ids"));
}

// Matches by prefix, so the composite names date2 and time2 and keys such as endCount are covered
// without being listed.
bool SyncConflictDiffUtil::isRepeatOrCalendarKey(const QString &key)
{
    static const QStringList prefixes = { QStringLiteral("date"), QStringLiteral("time"),
        QStringLiteral("repeat"), QStringLiteral("end"), QStringLiteral("selectedYears") };
    static const QStringList keys = { QStringLiteral("number"), QStringLiteral("lunarMode"),
        QStringLiteral("festivalMode"), QStringLiteral("workMode"), QStringLiteral("isAllDay"),
        QStringLiteral("isPeriod"), QStringLiteral("isJumpWeekends") };
    return keys.contains(key) || std::any_of(prefixes.begin(), prefixes.end(), [&key](const QString &p) {
        return key.startsWith(p);
    });
}

// The two text fields are decided first, then the compact group; a key that matches nothing is
// shown in full.
SyncConflictFieldDisplayStyle SyncConflictDiffUtil::styleOf(const QString &key)
{
    if (key == QLatin1String("title")) {
        return SyncConflictFieldDisplayStyle::splitTextDiff;
    }
    if (key == QLatin1String("content")) {
        return SyncConflictFieldDisplayStyle::unifiedLineDiff;
    }
    if (key == QLatin1String("relation") || isCompactKey(key) || isRepeatOrCalendarKey(key)) {
        return SyncConflictFieldDisplayStyle::changedOnly;
    }
    return SyncConflictFieldDisplayStyle::fullValue;
}

// Missing and unreadable parts read as 0 and make the date incomplete. Only positive values are
// required, without a calendar check: year 987, month 3, day 5 gives "0987-03-05".
std::optional<QString> SyncConflictDiffUtil::buildYmd(
    const QJsonValue &year, const QJsonValue &month, const QJsonValue &day)
{
    const qint64 y = asInt(year), m = asInt(month), d = asInt(day);
    if (y <= 0 || m <= 0 || d <= 0) {
        return std::nullopt;
    }
    return conflictPad(y, 4) + QLatin1Char('-') + conflictPad(m, 2) + QLatin1Char('-') + conflictPad(d, 2);
}

// The fallback is -1 because 0 is a valid hour and minute: 0 and 5 give "00:05", while a missing
// minute gives no time at all.
std::optional<QString> SyncConflictDiffUtil::buildHm(const QJsonValue &hour, const QJsonValue &minute)
{
    const qint64 h = asInt(hour, -1), m = asInt(minute, -1);
    if (h < 0 || m < 0) {
        return std::nullopt;
    }
    return conflictPad(h, 2) + QLatin1Char(':') + conflictPad(m, 2);
}

// Month and day are written without padding: 3 and 5 give "3月5日".
std::optional<QString> SyncConflictDiffUtil::buildMd(const QJsonValue &month, const QJsonValue &day)
{
    const qint64 m = asInt(month), d = asInt(day);
    if (m <= 0 || d <= 0) {
        return std::nullopt;
    }
    return QStringLiteral("%1月%2日").arg(m).arg(d);
}

std::optional<QString> SyncConflictDiffUtil::buildLunarMdText(const QJsonValue &month, const QJsonValue &day)
{
    const qint64 m = asInt(month), d = asInt(day);
    if (m <= 0 || d <= 0) {
        return std::nullopt;
    }
    // Chinese names are used only for months 1 to 12 and days 1 to 30. Larger numbers keep the
    // numeric form, so 13 and 5 give "13月5日" and the difference stays visible.
    if (m <= 12 && d <= 30) {
        return LunarUtil::numToChineseMonth(int(m), 0) + LunarUtil::lunarDayName(int(d));
    }
    return QStringLiteral("%1月%2日").arg(m).arg(d);
}

QJsonValue SyncConflictDiffUtil::formatDisplayValueForTodo(
    const QString &key, const QJsonValue &raw, const QJsonObject &snapshot)
{
    // Uses the value as an index into the names, with null read as 0. A repeatMode of 2 gives
    // "每周", and 7, past the six names, gives "未知（7）".
    const auto named = [&raw](const QStringList &names) -> QJsonValue {
        const qint64 n = asInt(raw);
        return n >= 0 && n < names.size() ? names.at(n) : conflictUnknown(n);
    };
    if (key == QLatin1String("importantLevel")) {
        return named({ QStringLiteral("不重要"), QStringLiteral("重要"), QStringLiteral("非常重要") });
    }
    if (key == QLatin1String("repeatMode")) {
        return named({ QStringLiteral("不重复"), QStringLiteral("每天"), QStringLiteral("每周"),
            QStringLiteral("每月"), QStringLiteral("每年"), QStringLiteral("艾宾浩斯") });
    }
    if (key == QLatin1String("isPeriod")) {
        return named({ QStringLiteral("否"), QStringLiteral("是") });
    }
    if (key == QLatin1String("selectedWeeks") || key == QLatin1String("selectedMonths")
        || key == QLatin1String("todoNoticeList")) {
        // Parsing and sorting happen before formatting, so [3,1] as selected weeks reads "一、三".
        const QList<qint64> numbers = conflictNumbersOfList(raw);
        const bool notices = key == QLatin1String("todoNoticeList");
        if (numbers.isEmpty()) {
            return notices ? QStringLiteral("不提醒") : QStringLiteral("无");
        }
        static const QStringList weekdays
            = { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                  QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日") };
        // Both hour and minute must be set, the same condition under which buildHm yields a time.
        const bool hasTime = asInt(snapshot.value(QLatin1String("timeHour")), -1) >= 0
            && asInt(snapshot.value(QLatin1String("timeMinute")), -1) >= 0;
        QStringList parts;
        for (const qint64 n : numbers) {
            if (notices) {
                parts.append(conflictReminderLine(n, hasTime));
            } else if (key == QLatin1String("selectedWeeks")) {
                // Weekdays count from 1 to 7, hence the shift by one into the list; a number
                // outside that range is printed as it is.
                parts.append(n >= 1 && n <= 7 ? weekdays.at(n - 1) : QString::number(n));
            } else {
                parts.append(QStringLiteral("%1日").arg(n));
            }
        }
        // Reminder lines are whole phrases and go one per line; the short names are joined in a
        // row.
        return parts.join(notices ? QStringLiteral("\n") : QStringLiteral("、"));
    }
    // Keys without a special form keep their JSON type, so later formatting can still tell
    // booleans, numbers and timestamps apart.
    return raw;
}

QString SyncConflictDiffUtil::formatSide(const QJsonObject &snapshot)
{
    // The link id may be stored under either of two keys. The second is read only when the first
    // is missing or blank, and both are printed under the same name.
    QJsonValue linkId = snapshot.value(QLatin1String("todoTagIndexId"));
    if (textForm(linkId).trimmed().isEmpty()) {
        linkId = snapshot.value(QLatin1String("todoTagsIndexId"));
    }
    return QStringList { QStringLiteral("todoTagsIndexId=") + textForm(linkId),
        QStringLiteral("todoIndexId=") + textForm(snapshot.value(QLatin1String("todoIndexId"))),
        QStringLiteral("tagIndexId=") + textForm(snapshot.value(QLatin1String("tagIndexId"))),
        QStringLiteral("syncState=") + QString::number(asInt(snapshot.value(QLatin1String("syncState")))) }
        .join(QLatin1Char('\n'));
}

} // namespace tarnwick
