#include "core/tasks/CoreDataStamp.h"

#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/tasks/TrendMath.h"

#include <algorithm>

namespace tarnwick {

Todo CoreDataStamp::forInsert(const Todo &given, const InsertInputs &inputs)
{
    Todo row = given;
    row.id = noId;
    row.todoIndexId = inputs.todoIndexId;
    if (row.groupIndexId.isEmpty()) {
        row.groupIndexId = inputs.todoIndexId;
    }
    if (row.generateTime == 0) {
        row.generateTime = inputs.nowMs;
    }
    row.trend = TrendMath::add(inputs.maxTrend, inputs.trendDelta);
    row.syncState = 0;
    row.syncTime = inputs.nowMs;
    row.uuid = 0;
    row.version = 0;
    row.userId = inputs.userId;
    row.ownerId = inputs.userId;
    row.serverRev = 0;
    row.lastModifiedBy = 0;
    row.lastModifiedDeviceId.clear();
    row.syncConflictState = 0;
    return row;
}

Todo CoreDataStamp::forUpdate(const Todo &given, const std::optional<Todo> &stored, qint64 nowMs)
{
    Todo row = given;
    const qint64 storedSyncTime = stored ? stored->syncTime : 0;
    const qint64 storedVersion = stored ? stored->version : 0;
    row.syncTime = TrendMath::add(std::max({ nowMs, storedSyncTime, given.syncTime }), 1);
    row.version = TrendMath::add(std::max(storedVersion, given.version), 1);
    if (row.groupIndexId.isEmpty() && row.repeatMode != 0) {
        row.groupIndexId = row.todoIndexId;
    }
    protectSyncMeta(row, stored);
    row.syncState = editedSyncState(given.syncState);
    // A copy read before the task was deleted (an open page, an edit racing the deletion of its
    // category) keeps the deletion: its edit is stored on the deleted task. Only a restore takes a
    // task out of the trash; brought back here, the task would also name a category that may
    // never have reached the server.
    if (stored && (stored->syncState == -1 || stored->syncState == -2) && row.syncState == 1) {
        row.syncState = -1;
        row.deleteTime = stored->deleteTime;
    }
    return row;
}

Todo CoreDataStamp::forDeletionState(
    const Todo &given, const std::optional<Todo> &stored, DeletionState state, qint64 nowMs)
{
    Todo row = given;
    switch (state) {
    case DeletionState::trashed:
        row.syncState = -1;
        row.deleteTime = nowMs;
        break;
    case DeletionState::deletedForGood:
        row.syncState = -1;
        row.deleteTime = 1;
        break;
    case DeletionState::restored:
        row.syncState = 1;
        row.deleteTime = 0;
        break;
    }
    row.syncTime = nowMs;
    row.version = TrendMath::add(given.version, 1);
    protectSyncMeta(row, stored);
    return row;
}

void CoreDataStamp::protectSyncMeta(Todo &row, const std::optional<Todo> &stored)
{
    if (stored) {
        row.serverRev = stored->serverRev;
        row.lastModifiedBy = stored->lastModifiedBy;
        row.lastModifiedDeviceId = stored->lastModifiedDeviceId;
        row.syncConflictState = stored->syncConflictState;
        row.assignedByUserId = stored->assignedByUserId;
        row.assignedTime = stored->assignedTime;
    }
}

qint64 CoreDataStamp::editedSyncState(qint64 given)
{
    static const SyncEntityDesc &task = *SyncEntityDesc::byType(QStringLiteral("todo"));
    return SyncRecordRules::editedState(task, given);
}

} // namespace tarnwick
