#pragma once

#include "core/sync/SyncV2IntentEnqueueService.h"

#include <QJsonObject>

namespace tarnwick {

struct Todo;

// The upload intents of a signed-in device: each turns the current row of an edited record into
// the record's one pending mutation (action, base revision, payload) in the pending-mutation
// store. A record whose row is gone, an unknown entity name, nobody signed in or no device id
// queue nothing; any failure is logged and swallowed, since the record's sync state still marks
// it for the next upload run, which refreshes its mutation itself.
class SyncV2PendingIntentService : public SyncV2IntentEnqueueService
{
public:
    QCoro::Task<void> enqueueUpsert(QString recordId, QString entityName) override;
    QCoro::Task<void> enqueueDelete(QString templateIndexId) override;

    // The common step: a forced delete gives "delete" whatever the row's state (focus records
    // excepted: always "upsert").
    QCoro::Task<void> _enqueue(QString entityId, QString entityType, bool forceDelete);

    // A task's upload payload: its JSON form without "assignedByUserId" and "assignedTime", a
    // delete's "deleteTime" at least 1, and "assignedToUserId" only when the task's pending
    // payload already carries it (an assignment waits to be sent) or the server never had the
    // task and it has an assignee.
    static QCoro::Task<QJsonObject> _buildTodoPayloadForIntent(
        QString action, Todo todo, QString entityId, qint64 userId);
    // A task's JSON form as uploaded: every field but "assignedByUserId" and "assignedTime".
    static QJsonObject todoJsonForUpload(const Todo &todo);
};

} // namespace tarnwick
