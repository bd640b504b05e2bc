#pragma once

#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/tasks/TrendMath.h"

namespace tarnwick {

// The stamp of a local edit on a record in hand of `desc`'s type: the sync state an edit leaves
// (SyncRecordRules::editedState: a deletion stays one, a new record of a type whose edits keep it
// new stays new), `syncTime` now and the next version. Every edit written to a list, a task-tag
// link, a key-task mark or a focus record goes through it, so the upload reads one rule.
class EditStamp
{
public:
    template <typename Record> static Record of(const SyncEntityDesc &desc, Record record, qint64 nowMs)
    {
        record.syncState = SyncRecordRules::editedState(desc, record.syncState);
        record.syncTime = nowMs;
        record.version = TrendMath::add(record.version, 1);
        return record;
    }
};

} // namespace tarnwick
