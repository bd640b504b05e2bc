#pragma once

#include "core/model/Todo.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

namespace tarnwick {

// Writes an older version of a task, memo or note back into the local item as an ordinary edit,
// which the task services save, stamp and upload like any other: the server then records it as
// a new version.
class TodoHistoryRestore
{
public:
    // `current` with the 30 restorable fields (title and content, images, reminders, category,
    // parent and series, dates and times, importance, repeat rule, archived, abandoned,
    // assignee) read from `snapshot` where it holds a usable value. Everything else (kind,
    // completion, order, trash, sync bookkeeping…) stays as it is.
    static Todo applyTodoHistorySnapshot(const Todo &current, const QJsonObject &snapshot);
    static QString snapshotAsString(const QJsonObject &snapshot, const QString &key, const QString &current);
    static qint64 snapshotAsInt(const QJsonObject &snapshot, const QString &key, qint64 current);

    // Restores the stored item `todoIndexId` to `snapshot` and says so in toasts. True only when
    // the item was saved: a missing item, an error or a save the task services refused (they
    // show why) is false. The assignee changes only for the item's creator. A category or
    // parent task that this device does not hold (one the user cannot see) is not restored:
    // the item keeps its place.
    static QCoro::Task<bool> restoreToSnapshot(
        QString todoIndexId, QJsonObject snapshot, qint64 displayVersion);
};

} // namespace tarnwick
