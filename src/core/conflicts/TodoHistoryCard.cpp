/*
 * Turns the version records of one task's history into the cards the history list shows. The build
 * method first gathers titles from all the records, then formats each record's time, actor and
 * device. It compares each record with the one after it in the list, so the records must run from
 * newest to oldest. The title maps reach the comparison as resolver functions, which turn category
 * and parent ids into names. The helpers keep no state between calls, and the current time is
 * passed in.
 */
#include "core/conflicts/TodoHistoryCard.h"

#include "core/conflicts/TodoHistoryRestore.h"

#include <QDateTime>

#include <cstdlib>

namespace tarnwick {

namespace {

// An id that is not in the map and a title of blanks both come out as none, so the caller has a
// single case in which to use its fallback wording.
std::optional<QString> historyLookUp(const QHash<QString, QString> &map, const QString &id)
{
    const QString title = map.value(id.trimmed()).trimmed();
    return title.isEmpty() ? std::nullopt : std::optional<QString>(title);
}

// A key that is absent or holds something other than a string gives an empty id instead of a
// converted value.
QString historySnapshotId(const QJsonObject &snapshot, QLatin1String key)
{
    const QJsonValue value = snapshot.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

} // namespace

TodoHistoryTitleMaps TodoHistoryTitleMaps::fromRecords(const QList<TodoHistoryRecord> &records)
{
    TodoHistoryTitleMaps maps;
    for (const TodoHistoryRecord &record : records) {
        const QString categoryTitle = record.categoryTitle.trimmed();
        if (!categoryTitle.isEmpty()) {
            // Inserting replaces a title already stored under the id. With the newest record
            // first, the last write is the oldest one's.
            maps.categories.insert(
                historySnapshotId(record.snapshot, QLatin1String("categoryIndexId")), categoryTitle);
        }
        const QString parentId = historySnapshotId(record.snapshot, QLatin1String("parentIndexId"));
        const QString parentTitle = record.parentTitle.trimmed();
        // The title is of use only under an id, and an empty id stands for having no parent, so
        // both must be there.
        if (!parentId.isEmpty() && !parentTitle.isEmpty()) {
            maps.parents.insert(parentId, parentTitle);
        }
    }
    return maps;
}

std::optional<QString> TodoHistoryTitleMaps::resolveCategoryTitle(const QString &id) const
{
    return historyLookUp(categories, id);
}

std::optional<QString> TodoHistoryTitleMaps::resolveParentTitle(const QString &id) const
{
    return historyLookUp(parents, id);
}

TodoHistoryDiffUtil::TitleResolver TodoHistoryTitleMaps::categoryResolver() const
{
    // The function captures its own copy of the map, so it stays valid after this object is gone
    // and does not see later changes to it.
    return [map = categories](const QString &id) { return historyLookUp(map, id); };
}

TodoHistoryDiffUtil::TitleResolver TodoHistoryTitleMaps::parentResolver() const
{
    return [map = parents](const QString &id) { return historyLookUp(map, id); };
}

// Uses the largest unit that fits and rounds down through integer division: 119 minutes give
// "1小时前". Times ahead of `nowMs` get the same steps with the future wording.
QString TodoHistoryCard::relativeTimeFromMs(qint64 timeMs, qint64 nowMs)
{
    if (timeMs < 1) {
        return {};
    }
    const qint64 d = nowMs - timeMs;
    const bool past = d >= 0;
    const qint64 a = std::llabs(d);
    if (a < 60000) {
        return past ? QStringLiteral("刚刚") : QStringLiteral("马上");
    }
    if (a / 60000 < 60) {
        return QString::number(a / 60000) + (past ? QStringLiteral("分钟前") : QStringLiteral("分钟后"));
    }
    if (a / 3600000 < 24) {
        return QString::number(a / 3600000) + (past ? QStringLiteral("小时前") : QStringLiteral("小时后"));
    }
    // Days are the largest unit, so 400 days stay "400天前".
    return QString::number(a / 86400000) + (past ? QStringLiteral("天前") : QStringLiteral("天后"));
}

QString TodoHistoryCard::formatTime(qint64 timeMs, qint64 timeDisplayMode, qint64 nowMs)
{
    // The moment is written in the computer's local time zone.
    const QString absolute
        = QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString relative = relativeTimeFromMs(timeMs, nowMs);
    if (timeDisplayMode == 2) {
        return relative.isEmpty() ? absolute : relative;
    }
    if (timeDisplayMode == 3) {
        return absolute + QStringLiteral("（") + relative + QStringLiteral("）");
    }
    // A mode other than 2 or 3, an unknown one included, ends here.
    return absolute;
}

QString TodoHistoryCard::displayTypeLabel(qint64 displayType)
{
    switch (displayType) {
    case 1:
        return QStringLiteral("待办");
    case 2:
        return QStringLiteral("小记");
    case 3:
        return QStringLiteral("笔记");
    default:
        return QStringLiteral("未知");
    }
}

// Falls back from the display name to the user id, as in "用户42", and to a fixed text when the id
// is below 1.
QString TodoHistoryCard::actorLabelOf(const TodoHistoryRecord &record)
{
    const QString name = record.actorDisplayName.trimmed();
    if (!name.isEmpty()) {
        return name;
    }
    return record.actorUserId < 1 ? QStringLiteral("未知用户")
                                  : QStringLiteral("用户%1").arg(record.actorUserId);
}

QString TodoHistoryCard::deviceLabel(qint64 deviceType)
{
    static const QStringList names = { QStringLiteral("Android"), QStringLiteral("iOS"),
        QStringLiteral("Windows"), QStringLiteral("macOS"), QStringLiteral("Linux"),
        QStringLiteral("Fuchsia"), QStringLiteral("OHOS") };
    // Types count from 1 and the list from 0, so type 3 gives "Windows". The upper bound must grow
    // with the list, and the order of the names is the mapping.
    return deviceType >= 1 && deviceType <= 7 ? names.at(deviceType - 1) : QStringLiteral("未知设备");
}

// Brand and model are added only when not blank: type 1 with brand "A" and model "B" gives "via
// Android · A B".
QString TodoHistoryCard::buildDeviceInfo(const TodoHistoryRecord &record)
{
    QStringList parts;
    for (const QString &part : { record.brand.trimmed(), record.model.trimmed() }) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    const QString device = QStringLiteral("via ") + deviceLabel(record.deviceType);
    return parts.isEmpty() ? device : device + QStringLiteral(" · ") + parts.join(QLatin1Char(' '));
}

QList<TodoHistoryCard> TodoHistoryCard::build(const Todo &item, const QList<TodoHistoryRecord> &records,
    qint64 viewerId, qint64 timeDisplayMode, qint64 nowMs)
{
    // Built from all the records before the loop, so a title that one version carries can also
    // name the id in another version's card.
    const TodoHistoryTitleMaps maps = TodoHistoryTitleMaps::fromRecords(records);
    const auto categories = maps.categoryResolver();
    const auto parents = maps.parentResolver();
    QList<TodoHistoryCard> cards;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const TodoHistoryRecord &record = records.at(i);
        TodoHistoryCard card;
        card.timeText = formatTime(record.createTimeMs, timeDisplayMode, nowMs);
        card.actorLabel = actorLabelOf(record);
        card.actorAvatar = record.actorAvatar.trimmed();
        card.deviceInfo = buildDeviceInfo(record);
        // The check above 0 keeps a record without a known actor from matching a viewer id of 0.
        card.actorIsViewer = record.actorUserId > 0 && record.actorUserId == viewerId;
        card.version = record.version;
        card.kindLabel = displayTypeLabel(record.displayType);
        // The last record has no older one to compare with, so it gets a fixed summary and its
        // `items` stay empty.
        if (i + 1 < records.size()) {
            const Todo newer = TodoHistoryRestore::applyTodoHistorySnapshot(item, record.snapshot);
            const Todo older = TodoHistoryRestore::applyTodoHistorySnapshot(item, records.at(i + 1).snapshot);
            // The newer version goes first. Passing false leaves the creator-only mark off the
            // assignment item, and so out of the summary.
            card.items = TodoHistoryDiffUtil::buildTodoDiffItems(newer, older, false, categories, parents);
            card.summary = TodoHistoryDiffUtil::buildTodoChangeItemsTextFromItems(card.items);
        } else {
            card.summary = QStringLiteral("初始版本");
        }
        cards.append(card);
    }
    return cards;
}

} // namespace tarnwick
