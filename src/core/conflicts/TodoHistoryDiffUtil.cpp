/*
 * Describes in words how two versions of a task differ, for history cards and restore
 * confirmations. The main builder makes a pair of older and newer texts for each aspect of the
 * task, mostly without asking first whether it changed, and at the end drops the pairs whose texts
 * are equal. The helpers therefore decide what counts as a change: two values that read the same
 * are no difference. Rich text content is reduced to plain text before its changed span is found.
 * The summary functions then condense the remaining items into one line.
 */
#include "core/conflicts/TodoHistoryDiffUtil.h"

#include "core/conflicts/TextDiff.h"
#include "core/conflicts/TodoHistoryRestore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace tarnwick {

namespace {

constexpr qsizetype kHistoryTitleCut = 24;
constexpr qsizetype kHistoryParentCut = 10;
constexpr qsizetype kHistoryContext = 28;
constexpr qsizetype kHistoryPreviewCut = 120;
// Must stay one UTF-16 unit long, because the highlight positions are moved by exactly 1 for a
// leading ellipsis.
const QString kHistoryEllipsis = QStringLiteral("…");
const QString kHistoryEmpty = QStringLiteral("（空）");

// The first `length` units of `text`, one fewer when that would cut a surrogate pair.
QString historyLeft(const QString &text, qsizetype length)
{
    return text.left(TextDiff::wholeCharacterCut(text, length));
}

// The limit does not count the ellipsis: with a limit of 24, a text of 24 units stays whole and
// one of 25 becomes 24 units plus "…". Trimming comes first, so outer blanks neither use up the
// limit nor show as a change.
QString historyShortText(const QString &text, qsizetype limit)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return kHistoryEmpty;
    }
    if (trimmed.size() > limit) {
        return historyLeft(trimmed, limit) + kHistoryEllipsis;
    }
    return trimmed;
}

QString historyPad(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// A JSON list held in a text, or none.
std::optional<QJsonArray> historyJsonList(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Spares the parser any text that cannot be a list. None is kept apart from an empty list,
    // since the reminder text words the two cases differently.
    if (!trimmed.startsWith(QLatin1Char('['))) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    return document.array();
}

// Gives a whole number without a fraction or exponent, so 5.0 reads "5" while 2.5 stays "2.5".
// Nested lists and objects become compact JSON.
QString historyElementText(const QJsonValue &value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == double(qint64(number))
            ? QString::number(qint64(number))
            : QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString::fromUtf8(value.isArray()
            ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON list gives an empty list, the same as a list without usable elements.
// The order and any duplicates are kept.
QStringList historyStringList(const QString &text)
{
    QStringList out;
    if (const auto list = historyJsonList(text)) {
        for (const QJsonValue &value : *list) {
            // Without this a null would reach the object branch of the conversion and be listed as
            // "{}".
            if (value.isNull()) {
                continue;
            }
            const QString item = historyElementText(value).trimmed();
            if (!item.isEmpty()) {
                out.append(item);
            }
        }
    }
    return out;
}

// The integer elements of a JSON list text.
QList<qint64> historyIntegers(const QString &text)
{
    QList<qint64> out;
    if (const auto list = historyJsonList(text)) {
        for (const QJsonValue &value : *list) {
            // Fractions and elements of other types, such as the string "3", are skipped.
            if (value.isDouble() && value.toDouble() == double(qint64(value.toDouble()))) {
                out.append(qint64(value.toDouble()));
            }
        }
    }
    return out;
}

// The two texts with their highlighted spans. An unset start means there is nothing to highlight
// on that side.
struct HistoryPreview
{
    QString before;
    QString after;
    std::optional<qsizetype> beforeStart, beforeEnd, afterStart, afterEnd;
};

// The changed part of a content with up to 28 units of context on each side; A is the newer
// text, B the older.
HistoryPreview historyHighlightPreview(const QString &a, const QString &b)
{
    HistoryPreview preview;
    // Equal contents leave both texts empty, which makes the content item drop out in the
    // builder's final filter.
    if (a == b) {
        return preview;
    }
    qsizetype prefix = TextDiff::commonPrefix(a, b);
    // A common prefix or suffix ending inside a surrogate pair would highlight half a character.
    if (prefix > 0 && a.at(prefix - 1).isHighSurrogate()) {
        --prefix;
    }
    // The cap stops the suffix from reaching back into the prefix. For "aa" and "aaa" the prefix
    // is 2 and the common suffix also 2, but the cap is 2 - 2 = 0, so exactly one "a" counts as
    // changed.
    qsizetype suffix = std::min(TextDiff::commonSuffix(a, b), std::min(a.size(), b.size()) - prefix);
    if (suffix > 0 && a.at(a.size() - suffix).isLowSurrogate()) {
        --suffix;
    }
    // One start serves both texts, because everything before `prefix` is the same in them. A cut
    // inside a surrogate pair moves back by one, giving 29 units of context.
    const qsizetype windowStart
        = TextDiff::wholeCharacterCut(a, std::max<qsizetype>(0, prefix - kHistoryContext));

    const auto side = [&](const QString &text, QString &out, std::optional<qsizetype> &start,
                          std::optional<qsizetype> &end) {
        qsizetype windowEnd = std::min(text.size(), text.size() - suffix + kHistoryContext);
        // The end moves forward by one here, to take in the second half of the pair rather than
        // lose the first.
        if (windowEnd < text.size() && windowEnd > 0 && text.at(windowEnd - 1).isHighSurrogate()) {
            ++windowEnd;
        }
        out = (windowStart > 0 ? kHistoryEllipsis : QString())
            + text.mid(windowStart, windowEnd - windowStart)
            + (windowEnd < text.size() ? kHistoryEllipsis : QString());
        // The size includes a leading ellipsis. A trailing one may be cut off here, and the new
        // one then takes its place, so the result has at most 121 units.
        if (out.size() > kHistoryPreviewCut) {
            out = historyLeft(out, kHistoryPreviewCut) + kHistoryEllipsis;
        }
        // Translates the position in the full text into one in the shown text. With 50 common
        // units, "XY" inserted and 40 common units after it, the window starts at 50 - 28 = 22 and
        // the span at 28 + 1 = 29. It ends at 31 in the newer text, and in the older one start and
        // end are both 29.
        const qsizetype spanStart = prefix - windowStart + (windowStart > 0 ? 1 : 0);
        // Happens when this side has nothing after the common prefix: for "ab" against "abc", the
        // "ab" side has start 2 and size 2 and gets no highlight, while the other side gets 2 to
        // 3.
        if (spanStart < 0 || spanStart >= out.size()) {
            start.reset();
            end.reset();
        } else {
            start = spanStart;
            const qsizetype changed = std::clamp<qsizetype>(text.size() - suffix - prefix, 0, text.size());
            const qsizetype spanEnd = spanStart + changed;
            // The end is held to the shown text, which may have been cut. It stays unset when
            // nothing changed at the very start, as for "bc" against "abc".
            end = spanEnd <= 0 ? std::nullopt : std::optional<qsizetype>(std::min(spanEnd, out.size()));
        }
        // Must follow the span calculation: measured on the still empty text, the span is reset,
        // so the placeholder is not highlighted.
        if (out.isEmpty()) {
            out = kHistoryEmpty;
        }
    };
    // The older text fills the "before" side although it is the second parameter.
    side(b, preview.before, preview.beforeStart, preview.beforeEnd);
    side(a, preview.after, preview.afterStart, preview.afterEnd);
    return preview;
}

// A start date with year, month or day at 0 or below counts as no time, whatever the other fields
// hold.
QString historyTimeRange(const Todo &todo)
{
    if (todo.dateYear <= 0 || todo.dateMonth <= 0 || todo.dateDay <= 0) {
        return QStringLiteral("无时间");
    }
    const auto moment = [&todo](qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute) {
        QString text = historyPad(year, 4) + QLatin1Char('-') + historyPad(month, 2) + QLatin1Char('-')
            + historyPad(day, 2);
        // An all-day task shows no clock time at either end. Otherwise a negative hour or minute
        // leaves just the date, while 9 and 5 give "09:05".
        if (todo.isAllDay != 0) {
            text += QStringLiteral(" 全天");
        } else if (hour >= 0 && minute >= 0) {
            text += QLatin1Char(' ') + historyPad(hour, 2) + QLatin1Char(':') + historyPad(minute, 2);
        }
        return text;
    };
    const QString start = moment(todo.dateYear, todo.dateMonth, todo.dateDay, todo.timeHour, todo.timeMinute);
    if (todo.isPeriod == 0) {
        return QStringLiteral("时间点：") + start;
    }
    if (todo.dateYear2 > 0 && todo.dateMonth2 > 0 && todo.dateDay2 > 0) {
        return QStringLiteral("时间段：") + start + QStringLiteral(" ~ ")
            + moment(todo.dateYear2, todo.dateMonth2, todo.dateDay2, todo.timeHour2, todo.timeMinute2);
    }
    // A period whose end date is incomplete still shows its start.
    return QStringLiteral("时间段：") + start + QStringLiteral(" ~ （无结束时间）");
}

// Joins the interval, the chosen days and the end rule. Mode 2 with number 3, weeks "[1,3]", end
// mode 1 and count 5 gives "每3周 · 周一、周三 · 共5次".
QString historyRepeat(const Todo &todo)
{
    if (todo.repeatMode == 0) {
        return QStringLiteral("不重复");
    }
    // A missing or negative interval counts as 1, which selects the plain wording such as "每周"
    // instead of "每1周".
    const qint64 n = todo.number > 1 ? todo.number : 1;
    QStringList parts;
    const auto every = [n](const QString &one, const QString &unit) {
        return n == 1 ? one : QStringLiteral("每%1%2").arg(n).arg(unit);
    };
    switch (todo.repeatMode) {
    case 1:
        parts.append(every(QStringLiteral("每天"), QStringLiteral("天")));
        break;
    case 2:
        parts.append(every(QStringLiteral("每周"), QStringLiteral("周")));
        break;
    case 3:
        parts.append(every(QStringLiteral("每月"), QStringLiteral("月")));
        break;
    case 4:
        parts.append(every(QStringLiteral("每年"), QStringLiteral("年")));
        break;
    case 5:
        parts.append(QStringLiteral("艾宾浩斯"));
        break;
    default:
        parts.append(QStringLiteral("重复"));
        break;
    }
    if (todo.repeatMode == 2) {
        static const QStringList names = { QStringLiteral("周一"), QStringLiteral("周二"),
            QStringLiteral("周三"), QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
            QStringLiteral("周日") };
        QStringList days;
        for (const qint64 day : historyIntegers(todo.selectedWeeks)) {
            // Weekdays count from 1 for Monday. A number outside 1 to 7 is shown as "周?" rather
            // than dropped, and the stored order is kept.
            days.append(day >= 1 && day <= 7 ? names.at(day - 1) : QStringLiteral("周?"));
        }
        if (!days.isEmpty()) {
            parts.append(days.join(QStringLiteral("、")));
        }
    } else if (todo.repeatMode == 3) {
        QList<qint64> days;
        for (const qint64 day : historyIntegers(todo.selectedMonths)) {
            if (day > 0) {
                days.append(day);
            }
        }
        // Sorted so that the same days stored in another order give the same text and no
        // difference: "[15,1]" and "[1,15]" both read "每月1、15日".
        std::sort(days.begin(), days.end());
        if (!days.isEmpty()) {
            QStringList texts;
            for (const qint64 day : days) {
                texts.append(QString::number(day));
            }
            parts.append(QStringLiteral("每月") + texts.join(QStringLiteral("、")) + QStringLiteral("日"));
        }
    }
    switch (todo.endMode) {
    case 0:
        parts.append(QStringLiteral("永久"));
        break;
    case 1:
        parts.append(QStringLiteral("共%1次").arg(todo.endCount > 0 ? todo.endCount : 1));
        break;
    case 2:
        parts.append(QStringLiteral("按日期结束"));
        break;
    // An unknown end mode adds nothing, so the text ends with the interval or the days.
    default:
        break;
    }
    return parts.join(QStringLiteral(" · "));
}

// A JSON list gives its element count. Other text that is not blank only tells that there are
// reminders, as it cannot be counted.
QString historyNotices(const QString &text)
{
    if (const auto list = historyJsonList(text)) {
        return list->isEmpty() ? QStringLiteral("无提醒") : QStringLiteral("%1条提醒").arg(list->size());
    }
    return text.trimmed().isEmpty() ? QStringLiteral("无提醒") : QStringLiteral("有提醒");
}

QString historyState(const Todo &todo)
{
    return (todo.archived != 0 ? QStringLiteral("已归档") : QStringLiteral("未归档")) + QStringLiteral(" · ")
        + (todo.deprecated != 0 ? QStringLiteral("已废弃") : QStringLiteral("未废弃"));
}

QString historyImportance(qint64 level)
{
    return level == 2 ? QStringLiteral("非常重要")
        : level == 1  ? QStringLiteral("重要")
                      : QStringLiteral("不重要");
}

// Returns the older and the newer place in that order. Only the parts that differ are named, and
// each part is added to both lists, so the two texts line up.
std::pair<QString, QString> historyPosition(const Todo &newer, const Todo &older,
    const TodoHistoryDiffUtil::TitleResolver &categoryTitle,
    const TodoHistoryDiffUtil::TitleResolver &parentTitle)
{
    QStringList before, after;
    const auto resolved = [](const TodoHistoryDiffUtil::TitleResolver &resolve, const QString &id) {
        // An unset resolver, an unknown id and a blank title all lead to the same fallback
        // wording.
        const std::optional<QString> title = resolve ? resolve(id) : std::nullopt;
        return title && !title->trimmed().isEmpty() ? std::optional<QString>(title->trimmed()) : std::nullopt;
    };
    const QString oldCategory = older.categoryIndexId.trimmed(),
                  newCategory = newer.categoryIndexId.trimmed();
    if (oldCategory != newCategory) {
        // When both ids are set but have no title, the same words on both sides would make the
        // item vanish in the final filter, so "（旧）" and "（新）" tell them apart. With one side
        // empty, "收集箱" already differs.
        const bool both = !oldCategory.isEmpty() && !newCategory.isEmpty();
        const auto text = [&](const QString &id, const QString &whenBoth) {
            if (id.isEmpty()) {
                return QStringLiteral("收集箱");
            }
            if (const auto title = resolved(categoryTitle, id)) {
                return *title;
            }
            return both ? whenBoth : QStringLiteral("清单内");
        };
        before.append(QStringLiteral("清单：") + text(oldCategory, QStringLiteral("清单内（旧）")));
        after.append(QStringLiteral("清单：") + text(newCategory, QStringLiteral("清单内（新）")));
    }
    const QString oldParent = older.parentIndexId.trimmed(), newParent = newer.parentIndexId.trimmed();
    if (oldParent != newParent) {
        const auto text = [&](const QString &id) {
            if (id.isEmpty()) {
                return QStringLiteral("无");
            }
            if (const auto title = resolved(parentTitle, id)) {
                return historyShortText(*title, kHistoryParentCut);
            }
            return QStringLiteral("有父任务");
        };
        before.append(QStringLiteral("父任务：") + text(oldParent));
        after.append(QStringLiteral("父任务：") + text(newParent));
    }
    const QString oldGroup = older.groupIndexId.trimmed(), newGroup = newer.groupIndexId.trimmed();
    if (oldGroup != newGroup) {
        // Groups have no title resolver, so a move from one group to another can be told only by
        // the old and new marks.
        const bool both = !oldGroup.isEmpty() && !newGroup.isEmpty();
        const auto text = [both](const QString &id, const QString &whenBoth) {
            return id.isEmpty() ? QStringLiteral("无") : both ? whenBoth : QStringLiteral("已加入");
        };
        before.append(QStringLiteral("循环：") + text(oldGroup, QStringLiteral("已加入（旧）")));
        after.append(QStringLiteral("循环：") + text(newGroup, QStringLiteral("已加入（新）")));
    }
    return { before.join(QStringLiteral(" · ")), after.join(QStringLiteral(" · ")) };
}

TodoHistoryDiffItem historyItem(const QString &label, const QString &before = {}, const QString &after = {})
{
    TodoHistoryDiffItem item;
    item.label = label;
    item.before = before;
    item.after = after;
    return item;
}

// Names at most the first three items but counts all of them: with the lead "变更项：", the labels 标题,
// 内容, 时间 and 状态 give "变更项：标题、内容、时间等（共4项）". An empty list gives a fixed text without the lead.
QString historySummary(const QString &lead, const QList<TodoHistoryDiffItem> &items)
{
    if (items.isEmpty()) {
        return QStringLiteral("无差异");
    }
    QStringList names;
    for (const TodoHistoryDiffItem &item : items) {
        names.append(item.label + (item.creatorOnly ? QStringLiteral("(仅创建者)") : QString()));
    }
    if (names.size() <= 3) {
        return lead + names.join(QStringLiteral("、")) + QStringLiteral("（共%1项）").arg(names.size());
    }
    return lead + names.mid(0, 3).join(QStringLiteral("、"))
        + QStringLiteral("等（共%1项）").arg(names.size());
}

} // namespace

// Joins the "insert" strings of a JSON list of operations, dropping their formatting. An insert
// that is not a string, such as an image object, becomes one "⧉", so "ab" followed by an image
// gives "ab⧉".
QString TodoHistoryDiffUtil::richTextJsonToPlainText(const QString &content)
{
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // Both tests are cheap and keep ordinary text that happens to start with a bracket away from
    // the parser.
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1String("\"insert\""))) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            QString plain;
            for (const QJsonValue &element : document.array()) {
                if (!element.isObject()) {
                    continue;
                }
                const QJsonValue insert = element.toObject().value(QLatin1String("insert"));
                if (insert.isString()) {
                    plain += insert.toString();
                } else if (!insert.isNull() && !insert.isUndefined()) {
                    plain += QStringLiteral("⧉");
                }
            }
            return plain;
        }
    }
    // Content that is not such a list, or does not parse, is returned as it came, with its outer
    // blanks.
    return content;
}

QList<TodoHistoryDiffItem> TodoHistoryDiffUtil::buildTodoDiffItems(const Todo &newer, const Todo &older,
    bool creatorOnlyAssignment, const TitleResolver &categoryTitle, const TitleResolver &parentTitle)
{
    QList<TodoHistoryDiffItem> items;
    const auto add = [&items](const QString &label, const QString &before, const QString &after) {
        items.append(historyItem(label, before, after));
    };

    // Ids below 1 all mean unassigned, so a change from 0 to -1 is no difference.
    const bool wasAssigned = older.assignedToUserId >= 1, isAssigned = newer.assignedToUserId >= 1;
    if (wasAssigned != isAssigned || (wasAssigned && older.assignedToUserId != newer.assignedToUserId)) {
        TodoHistoryDiffItem item;
        item.label = QStringLiteral("指派");
        item.creatorOnly = creatorOnlyAssignment;
        if (!wasAssigned) {
            item.before = QStringLiteral("未指派");
            item.after = QStringLiteral("已指派");
        } else if (!isAssigned) {
            item.before = QStringLiteral("已指派");
            item.after = QStringLiteral("未指派");
        } else {
            // Two different assignees need the old and new marks, because equal texts would be
            // removed at the end.
            item.before = QStringLiteral("已指派（旧）");
            item.after = QStringLiteral("已指派（新）");
        }
        items.append(item);
    }
    // Added whether or not it changed, like most of the aspects below, since the last step removes
    // pairs with equal texts.
    add(QStringLiteral("标题"), historyShortText(older.title, kHistoryTitleCut),
        historyShortText(newer.title, kHistoryTitleCut));

    // The newer content goes first, as the preview expects. Changes in formatting alone vanish
    // here, because both sides give the same plain text.
    const HistoryPreview preview = historyHighlightPreview(
        richTextJsonToPlainText(newer.content), richTextJsonToPlainText(older.content));
    TodoHistoryDiffItem content = historyItem(QStringLiteral("内容"), preview.before, preview.after);
    content.beforeHighlightStart = preview.beforeStart;
    content.beforeHighlightEnd = preview.beforeEnd;
    content.afterHighlightStart = preview.afterStart;
    content.afterHighlightEnd = preview.afterEnd;
    items.append(content);

    add(QStringLiteral("时间"), historyTimeRange(older), historyTimeRange(newer));
    // Compares the ids untrimmed, while the position helper trims them. If they differ only in
    // outer blanks, both texts come back empty and the item is removed later.
    if (older.categoryIndexId != newer.categoryIndexId || older.parentIndexId != newer.parentIndexId
        || older.groupIndexId != newer.groupIndexId) {
        const auto [before, after] = historyPosition(newer, older, categoryTitle, parentTitle);
        add(QStringLiteral("位置"), before, after);
    }
    add(QStringLiteral("重要"), historyImportance(older.importantLevel),
        historyImportance(newer.importantLevel));
    add(QStringLiteral("重复"), historyRepeat(older), historyRepeat(newer));
    add(QStringLiteral("提醒"), historyNotices(older.todoNoticeList), historyNotices(newer.todoNoticeList));

    const QStringList oldImages = historyStringList(older.subImages);
    const QStringList newImages = historyStringList(newer.subImages);
    // The sets serve only for lookups. The loops go over the lists, so the addresses keep their
    // stored order, and a mere reordering of images gives no item.
    const QSet<QString> oldSet(oldImages.begin(), oldImages.end());
    const QSet<QString> newSet(newImages.begin(), newImages.end());
    TodoHistoryDiffItem images = historyItem(QStringLiteral("附件"));
    for (const QString &image : oldImages) {
        if (!newSet.contains(image)) {
            images.removedImages.append(image);
        }
    }
    for (const QString &image : newImages) {
        if (!oldSet.contains(image)) {
            images.addedImages.append(image);
        }
    }
    if (!images.removedImages.isEmpty() || !images.addedImages.isEmpty()) {
        // The two sides use different words for removed and added, so their texts cannot be equal
        // and the item passes the final filter.
        images.before = images.removedImages.isEmpty()
            ? QStringLiteral("无移除")
            : QStringLiteral("移除%1张").arg(images.removedImages.size());
        images.after = images.addedImages.isEmpty()
            ? QStringLiteral("无新增")
            : QStringLiteral("新增%1张").arg(images.addedImages.size());
        items.append(images);
    }
    add(QStringLiteral("状态"), historyState(older), historyState(newer));

    // Compares only the two texts, so an aspect that needs to appear must word its sides
    // differently.
    items.removeIf([](const TodoHistoryDiffItem &item) { return item.before == item.after; });
    return items;
}

// The restored version takes the place of the newer one, so "before" holds the current value and
// "after" the value once restored. The assignment is marked creator-only for everyone but the
// owner.
QList<TodoHistoryDiffItem> TodoHistoryDiffUtil::buildTodoHistoryDiffItems(const Todo &current, bool isOwner,
    const QJsonObject &snapshot, const TitleResolver &categoryTitle, const TitleResolver &parentTitle)
{
    return buildTodoDiffItems(TodoHistoryRestore::applyTodoHistorySnapshot(current, snapshot), current,
        !isOwner, categoryTitle, parentTitle);
}

// For a change that has already happened; the restore wording below differs only in its lead.
QString TodoHistoryDiffUtil::buildTodoChangeItemsTextFromItems(const QList<TodoHistoryDiffItem> &items)
{
    return historySummary(QStringLiteral("变更项："), items);
}

QString TodoHistoryDiffUtil::buildTodoDiffTextFromItems(const QList<TodoHistoryDiffItem> &items)
{
    return historySummary(QStringLiteral("将变更："), items);
}

} // namespace tarnwick
