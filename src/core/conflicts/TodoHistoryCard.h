#pragma once

#include "core/conflicts/TodoHistoryDiffItem.h"
#include "core/conflicts/TodoHistoryDiffUtil.h"
#include "core/conflicts/TodoHistoryRecord.h"
#include "core/model/Todo.h"

#include <QHash>
#include <QList>

namespace tarnwick {

// Titles of categories and parent tasks as the history's versions name them; for an id named by
// several versions, the oldest one's title stands.
struct TodoHistoryTitleMaps
{
    QHash<QString, QString> categories;
    QHash<QString, QString> parents;

    static TodoHistoryTitleMaps fromRecords(const QList<TodoHistoryRecord> &records);
    std::optional<QString> resolveCategoryTitle(const QString &id) const;
    std::optional<QString> resolveParentTitle(const QString &id) const;
    TodoHistoryDiffUtil::TitleResolver categoryResolver() const;
    TodoHistoryDiffUtil::TitleResolver parentResolver() const;
};

// What one card of the history list shows for one version.
struct TodoHistoryCard
{
    QString timeText;
    QString actorLabel;
    QString actorAvatar;
    QString deviceInfo;
    bool actorIsViewer = false; // the "我" pill and the device line
    qint64 version = 0;
    QString kindLabel;
    QString summary;
    QList<TodoHistoryDiffItem> items;

    // One card per record, in the reply's order, each compared with the next older record; both
    // versions are completed from `item`, so a field neither sets never shows as a change.
    static QList<TodoHistoryCard> build(const Todo &item, const QList<TodoHistoryRecord> &records,
        qint64 viewerId, qint64 timeDisplayMode, qint64 nowMs);

    // "刚刚", "5分钟前", "3小时后"…; empty for a time below 1.
    static QString relativeTimeFromMs(qint64 timeMs, qint64 nowMs);
    // By the list setting: 0, 1 absolute; 2 relative (absolute when there is none); 3 both.
    static QString formatTime(qint64 timeMs, qint64 timeDisplayMode, qint64 nowMs);
    static QString displayTypeLabel(qint64 displayType);
    static QString actorLabelOf(const TodoHistoryRecord &record);
    static QString deviceLabel(qint64 deviceType);
    static QString buildDeviceInfo(const TodoHistoryRecord &record);
};

} // namespace tarnwick
