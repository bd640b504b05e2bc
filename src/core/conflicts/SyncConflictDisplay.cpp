/*
 * Turns the parts of a sync conflict into the Chinese text a user reads: names for record types
 * and fields, values as strings, image lists as URLs, and the two sides of a text as highlighted
 * spans. A value first goes by its key, since timestamps are plain numbers in the snapshot, and
 * then by its JSON type. Plain text forms and key groups come from SyncConflictDiffUtil, so a
 * value is classed here as it was when compared. The functions work from their arguments and
 * constant tables alone and need no order of calls.
 */
#include "core/conflicts/SyncConflictDisplay.h"

#include "core/conflicts/SyncConflictDiffUtil.h"
#include "core/conflicts/TextDiff.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace tarnwick {

namespace {

// Expects trimmed text; the word null in any letter case counts as unset.
bool displayIsBlankOrNull(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

// Meant for arrays and objects; a value of another type would be written as {}.
QString displayJson(const QJsonValue &value)
{
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// The first `length` units of `text`, a surrogate pair kept whole, and the cut marked.
QString displayCut(const QString &text, qsizetype length)
{
    // The limit counts UTF-16 units of the text alone. The mark is added on top, so a cut result
    // can be longer than `length`.
    if (text.size() <= length) {
        return text;
    }
    return text.left(TextDiff::wholeCharacterCut(text, length)) + QStringLiteral("…（已截断）");
}

// An unset list looks like an empty one, matching the comparison, where both normalize to "[]".
QString displayUnset(const QString &key)
{
    return SyncConflictDiffUtil::isListKey(key) ? QStringLiteral("[]") : QStringLiteral("未设置");
}

// One row of the label table. `shown` replaces the key in the brackets when the field is a
// composite, so the reader sees the stored keys behind it.
struct DisplayFieldLabel
{
    const char *key;
    const char16_t *label;
    const char *shown; // nullptr: the key itself
};

// Searched from the top, and the first match wins. Some labels occur twice, such as the one shared
// by endDate and date2; the keys in brackets keep them apart.
const DisplayFieldLabel kConflictFieldLabels[] = {
    { "relation", u"关联关系", nullptr },
    { "title", u"标题", nullptr },
    { "content", u"内容", nullptr },
    { "color", u"颜色", nullptr },
    { "complete", u"完成", nullptr },
    { "importantLevel", u"重要级别", nullptr },
    { "archived", u"归档", nullptr },
    { "generateTime", u"生成时间", nullptr },
    { "completeTime", u"完成时间", nullptr },
    { "deleteTime", u"删除时间", nullptr },
    { "archivedTime", u"归档时间", nullptr },
    { "deprecatedTime", u"废弃时间", nullptr },
    { "startDate", u"开始日期", nullptr },
    { "endDate", u"结束日期", nullptr },
    { "date", u"日期", "dateYear/dateMonth/dateDay" },
    { "date2", u"结束日期", "dateYear2/dateMonth2/dateDay2" },
    { "time", u"时间", "timeHour/timeMinute" },
    { "time2", u"结束时间", "timeHour2/timeMinute2" },
    { "dateYear", u"日期·年", nullptr },
    { "dateMonth", u"日期·月", nullptr },
    { "dateDay", u"日期·日", nullptr },
    { "timeHour", u"时间·时", nullptr },
    { "timeMinute", u"时间·分", nullptr },
    { "dateYear2", u"结束日期·年", nullptr },
    { "dateMonth2", u"结束日期·月", nullptr },
    { "dateDay2", u"结束日期·日", nullptr },
    { "timeHour2", u"结束时间·时", nullptr },
    { "timeMinute2", u"结束时间·分", nullptr },
    { "repeatMode", u"重复模式", nullptr },
    { "repeatPeriod", u"重复周期", nullptr },
    { "endMode", u"结束模式", nullptr },
    { "endCount", u"结束次数", nullptr },
    { "endDateYear", u"结束日期·年", nullptr },
    { "endDateMonth", u"结束日期·月", nullptr },
    { "endDateDay", u"结束日期·日", nullptr },
    { "number", u"序号", nullptr },
    { "selectedWeeks", u"选择星期", nullptr },
    { "selectedMonths", u"每月重复日期", nullptr },
    { "selectedYearsMonth", u"选择年·月", nullptr },
    { "selectedYearsDay", u"每年重复日期", "selectedYearsMonth/selectedYearsDay" },
    { "selectedYearsMonthLunar", u"选择年·月（农历）", nullptr },
    { "selectedYearsDayLunar", u"每年重复日期（农历）", "selectedYearsMonthLunar/selectedYearsDayLunar" },
    { "isAllDay", u"全天", nullptr },
    { "isPeriod", u"是否时间段", nullptr },
    { "isJumpWeekends", u"跳过周末", nullptr },
    { "lunarMode", u"农历模式", nullptr },
    { "festivalMode", u"节日模式", nullptr },
    { "workMode", u"工作日模式", nullptr },
    { "timeZoneMode", u"时区模式", nullptr },
    { "timeZone", u"时区", nullptr },
    { "subImages", u"图片", nullptr },
    { "todoNoticeList", u"提醒列表", nullptr },
    { "nextRepeatDates", u"下次重复日期", nullptr },
    { "topTrend", u"置顶/趋势", nullptr },
    { "powerfulNotice", u"强提醒", nullptr },
    // Moves and re-assignments, named by their titles.
    { "categoryIndexId", u"所属清单", nullptr },
    { "parentIndexId", u"上级", nullptr },
    { "assignedToUserId", u"指派给", nullptr },
};

} // namespace

QString SyncConflictDisplay::entityLabel(const QString &entityType)
{
    static const QHash<QString, QString> labels = {
        { QStringLiteral("category"), QStringLiteral("清单") },
        { QStringLiteral("todo"), QStringLiteral("待办") },
        { QStringLiteral("tag"), QStringLiteral("标签") },
        { QStringLiteral("todo_tag"), QStringLiteral("标签绑定") },
        { QStringLiteral("trob"), QStringLiteral("Trob") },
        { QStringLiteral("summary"), QStringLiteral("总结") },
        { QStringLiteral("tomato"), QStringLiteral("番茄") },
    };
    // An unlisted type is returned unchanged, so it stays recognizable.
    return labels.value(entityType, entityType);
}

QString SyncConflictDisplay::primaryText(
    const QString &entityType, const QJsonObject &local, const QJsonObject &server)
{
    // The server's title is used only when the whole local snapshot is empty. A local snapshot
    // that merely lacks a title gets the placeholder, even if the server has one.
    const QJsonValue raw = (local.isEmpty() ? server : local).value(QStringLiteral("title"));
    const QString title = raw.isString() ? raw.toString() : SyncConflictDiffUtil::textForm(raw);
    // Replaces only an empty title; one made of blanks is kept.
    const auto orElse = [&title](const QString &fallback) { return title.isEmpty() ? fallback : title; };
    if (entityType == QLatin1String("category")) {
        return orElse(QStringLiteral("未命名清单"));
    }
    if (entityType == QLatin1String("todo")) {
        return orElse(QStringLiteral("未命名待办"));
    }
    if (entityType == QLatin1String("tag")) {
        return orElse(QStringLiteral("未命名标签"));
    }
    if (entityType == QLatin1String("summary")) {
        return orElse(QStringLiteral("总结"));
    }
    // From here on the types get a fixed text, whatever title the snapshot carries.
    if (entityType == QLatin1String("tomato")) {
        return QStringLiteral("番茄记录");
    }
    if (entityType == QLatin1String("todo_tag")) {
        return QStringLiteral("Todo 与 Tag 关联");
    }
    if (entityType == QLatin1String("trob")) {
        return QStringLiteral("Trob记录");
    }
    return entityLabel(entityType);
}

// For example "date" gives "日期（dateYear/dateMonth/dateDay）". Keys outside the table, among them
// bookkeeping keys such as serverRev, give "字段（serverRev）".
QString SyncConflictDisplay::fieldLabel(const QString &key)
{
    for (const DisplayFieldLabel &entry : kConflictFieldLabels) {
        if (key == QLatin1String(entry.key)) {
            const QString shown = entry.shown ? QString::fromLatin1(entry.shown) : key;
            return QString::fromUtf16(entry.label) + QStringLiteral("（") + shown + QStringLiteral("）");
        }
    }
    return QStringLiteral("字段（") + key + QStringLiteral("）");
}

// Reads milliseconds since the epoch and shows them in the local time zone, so the same value can
// read differently on two devices. Null, unreadable text, zero and negative values all show as
// unset.
QString SyncConflictDisplay::formatTimestamp(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined()) {
        return QStringLiteral("未设置");
    }
    qint64 ms = 0;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Has to come before asInt, whose fallback of 0 would make a non-finite number look unset.
        // A finite number outside the integer range does take that fallback.
        if (!std::isfinite(number)) {
            return SyncConflictDiffUtil::textForm(value);
        }
        ms = SyncConflictDiffUtil::asInt(value, 0);
    } else {
        bool ok = false;
        ms = SyncConflictDiffUtil::textForm(value).trimmed().toLongLong(&ok, 10);
        if (!ok) {
            return QStringLiteral("未设置");
        }
    }
    if (ms <= 0) {
        return QStringLiteral("未设置");
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    // The pattern has a four-digit year, so later years, like times Qt cannot represent, are shown
    // as the raw millisecond count.
    if (!at.isValid() || at.date().year() > 9999) {
        return QString::number(ms);
    }
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SyncConflictDisplay::formatValue(const QString &key, const QJsonValue &value, bool compact)
{
    // The key decides before the type does; as an ordinary number, a timestamp would be printed as
    // bare milliseconds.
    if (SyncConflictDiffUtil::isTimestampKey(key)) {
        return formatTimestamp(value);
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    }
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        if (!compact) {
            return displayJson(list);
        }
        if (list.isEmpty()) {
            return QStringLiteral("[]");
        }
        // A compact list keeps its first kCompactListItems elements as valid JSON and states the
        // total after them, so the reader knows how much is left out.
        if (list.size() > kCompactListItems) {
            QJsonArray head;
            for (int i = 0; i < kCompactListItems; ++i) {
                head.append(list.at(i));
            }
            return displayJson(head) + QStringLiteral("…（共 %1 项）").arg(list.size());
        }
        return displayJson(list);
    }
    if (value.isObject()) {
        const QString text = displayJson(value);
        return compact ? displayCut(text, kCompactTextLength) : text;
    }
    if (value.isDouble()) {
        return SyncConflictDiffUtil::textForm(value);
    }
    if (value.isString()) {
        const QString trimmed = value.toString().trimmed();
        // Blank text and the word null show as unset in both modes.
        if (displayIsBlankOrNull(trimmed)) {
            return displayUnset(key);
        }
        // The compact form is trimmed and cut, the full form keeps the text exactly as stored. A
        // list stored as JSON text also ends here, so it is shortened by length and not by number
        // of elements.
        return compact ? displayCut(trimmed, kCompactTextLength) : value.toString();
    }
    // Null and absent values end here.
    return displayUnset(key);
}

// Works without a key, so timestamps stay numbers and booleans read true or false. Only null,
// absent and empty values count as unset; a text of blanks is returned as it is.
QString SyncConflictDisplay::asDisplayText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty())) {
        return QStringLiteral("未设置");
    }
    return SyncConflictDiffUtil::textForm(value);
}

// Accepts an array or JSON text holding one; everything else gives no URLs.
QStringList SyncConflictDisplay::decodeUrls(const QJsonValue &value)
{
    QJsonArray list;
    if (value.isArray()) {
        list = value.toArray();
    } else if (value.isString()) {
        const QString trimmed = value.toString().trimmed();
        if (displayIsBlankOrNull(trimmed)) {
            return {};
        }
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
        if (!document.isArray()) {
            return {};
        }
        list = document.array();
    }
    QStringList urls;
    for (const QJsonValue &element : list) {
        const QString url = SyncConflictDiffUtil::textForm(element);
        // Blank entries are dropped, including nulls, whose text form is empty. The entries kept
        // are not trimmed.
        if (!url.trimmed().isEmpty()) {
            urls.append(url);
        }
    }
    return urls;
}

// Computes one diff of both texts and keeps the pieces that belong to the requested side. From
// equal "ab", delete "c", insert "X", equal "d", the local side gets "ab", a marked "c" and "d",
// the server side "ab", a marked "X" and "d".
QList<SyncConflictDisplay::Span> SyncConflictDisplay::splitSideSpans(
    const QString &local, const QString &server, bool localSide)
{
    TextDiff differ;
    differ.timeoutSeconds = 0.3;
    TextDiff::Pieces pieces = differ.diffMain(local, server, false);
    TextDiff::cleanupSemantic(pieces);
    // The diff can split a surrogate pair between two pieces, and half a pair cannot be drawn.
    // This runs while the pieces of both sides are still together, before the loop filters them.
    TextDiff::keepSurrogatePairsWhole(pieces);
    // The diff leads from local to server, so deleted text exists only locally and inserted text
    // only on the server.
    const TextDiff::Op mine = localSide ? TextDiff::Op::Delete : TextDiff::Op::Insert;
    QList<Span> spans;
    for (const TextDiff::Piece &piece : pieces) {
        if (piece.text.isEmpty() || (piece.op != TextDiff::Op::Equal && piece.op != mine)) {
            continue;
        }
        const bool onlyHere = piece.op == mine;
        // Skipping the other side's pieces can leave two equal pieces next to each other: equal
        // "ab", insert "X", equal "c" becomes one local span "abc".
        if (!spans.isEmpty() && spans.last().onlyHere == onlyHere) {
            spans.last().text += piece.text;
        } else {
            spans.append({ piece.text, onlyHere });
        }
    }
    // Reached when no piece carries text for this side, as when its text is empty. The single
    // unmarked span means callers get at least one.
    if (spans.isEmpty()) {
        spans.append({ localSide ? local : server, false });
    }
    return spans;
}

} // namespace tarnwick
