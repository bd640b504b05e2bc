#pragma once

#include "core/db/StoredRowEdit.h"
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

    // The edit of a caller's copy `given` over its row as stored when the edit is written
    // (StoredRowEdit). The copy may have been read before a deletion, an upload's answer or a
    // download (an editor left open): the edit's fields are the copy's, but what only sync and
    // removals set is the stored row's (keepingStored), so a deletion here stays a deletion and its
    // revision stays the newest one known. The version grows past both.
    template <typename Record>
    static Record over(const SyncEntityDesc &desc, Record given, const Record &stored, qint64 nowMs)
    {
        return of(desc, keepingStored(std::move(given), stored), nowMs);
    }
    // The edit of `given` (over, above) at `nowMs`, written over the row `id` of `desc`'s type as
    // stored then, in one transaction (StoredRowEdit): the row written, none when it is gone.
    template <typename Record>
    static QCoro::Task<std::optional<Record>> writeOver(
        const SyncEntityDesc &desc, QString id, Record given, qint64 nowMs)
    {
        StoredRowEdit::Stamp<Record> stamp = [&desc, given = std::move(given), nowMs](const Record &stored) {
            return over(desc, given, stored, nowMs);
        };
        return StoredRowEdit::run<Record>(rowOf(desc, std::move(id)), std::move(stamp));
    }
    // Whether an edit written over its stored row (writeOver, StoredRowEdit) stands: false when
    // the row was gone, or stays a deletion that nothing brings back (SyncRecordRules::goneForGood),
    // where the edit is kept nowhere the user will see it.
    template <typename Record>
    static bool stands(const SyncEntityDesc &desc, const std::optional<Record> &written)
    {
        if (!written) {
            return false;
        }
        qint64 deleteTime = 0;
        if constexpr (requires { written->deleteTime; }) {
            deleteTime = written->deleteTime;
        }
        return !SyncRecordRules::goneForGood(desc, written->syncState, deleteTime);
    }
    // The row `id` of `desc`'s type.
    static StoredRowEdit::Target rowOf(const SyncEntityDesc &desc, QString id)
    {
        return { desc.table, QString::fromLatin1(desc.idField), std::move(id) };
    }
    // `given` with what only sync and removals set taken from its stored row: the sync state,
    // server revision, conflict mark, last writer and deletion time; its version is the larger one.
    template <typename Record> static Record keepingStored(Record given, const Record &stored)
    {
        given.syncState = stored.syncState;
        given.version = std::max(given.version, stored.version);
        given.serverRev = stored.serverRev;
        given.syncConflictState = stored.syncConflictState;
        given.lastModifiedBy = stored.lastModifiedBy;
        given.lastModifiedDeviceId = stored.lastModifiedDeviceId;
        if constexpr (requires { given.deleteTime; }) {
            given.deleteTime = stored.deleteTime;
        }
        return given;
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
    // The removal (above) at `nowMs` of the row `id` of `desc`'s type, made on the row as stored
    // when it is written, in one transaction (StoredRowEdit): the row written, none when it is gone.
    template <typename Record>
    static QCoro::Task<std::optional<Record>> writeRemoval(
        const SyncEntityDesc &desc, QString id, qint64 nowMs)
    {
        StoredRowEdit::Stamp<Record> stamp = [nowMs](const Record &stored) { return removal(stored, nowMs); };
        return StoredRowEdit::run<Record>(rowOf(desc, std::move(id)), std::move(stamp));
    }
};

} // namespace tarnwick
