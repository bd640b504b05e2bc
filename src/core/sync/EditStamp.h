#pragma once

#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/tasks/TrendMath.h"

#include <algorithm>
#include <optional>

namespace tarnwick {

// The stamps of local edits and removals on records in hand, so that the upload reads one rule.
class EditStamp
{
public:
    // An edit of a record of `desc`'s type: the sync state an edit leaves
    // (SyncRecordRules::editedState: a deletion stays one, a new record of a type whose edits keep
    // it new stays new), `syncTime` now and the next version. Every edit written to a list, a
    // task-tag link, a key-task mark or a focus record goes through it.
    template <typename Record> static Record of(const SyncEntityDesc &desc, Record record, qint64 nowMs)
    {
        record.syncState = SyncRecordRules::editedState(desc, record.syncState);
        record.syncTime = nowMs;
        record.version = TrendMath::add(record.version, 1);
        return record;
    }

    // The edit of a caller's copy `given` whose stored row, read before the write, is `stored`.
    // The copy may have been read before a deletion, an upload's answer or a download (an editor
    // left open): the edit's fields are the copy's, but what only sync and removals set is the
    // stored row's, so a deletion here stays a deletion and its revision stays the newest one
    // known. The version grows past both.
    template <typename Record>
    static Record over(
        const SyncEntityDesc &desc, Record given, const std::optional<Record> &stored, qint64 nowMs)
    {
        if (stored) {
            given.syncState = stored->syncState;
            given.version = std::max(given.version, stored->version);
            given.serverRev = stored->serverRev;
            given.syncConflictState = stored->syncConflictState;
            given.lastModifiedBy = stored->lastModifiedBy;
            given.lastModifiedDeviceId = stored->lastModifiedDeviceId;
            if constexpr (requires { given.deleteTime; }) {
                given.deleteTime = stored->deleteTime;
            }
        }
        return of(desc, std::move(given), nowMs);
    }

    // A record marked deleted here, to stay until the server has learnt of its deletion: -1,
    // `syncTime` now and the next version. Every removal that keeps its row goes through it.
    template <typename Record> static Record removal(Record record, qint64 nowMs)
    {
        record.syncState = -1;
        record.syncTime = nowMs;
        record.version = TrendMath::add(record.version, 1);
        return record;
    }
};

} // namespace tarnwick
