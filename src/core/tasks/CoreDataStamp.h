#pragma once

#include "core/model/Todo.h"

#include <optional>

namespace tarnwick {

// The sync bookkeeping the task repository stamps on every row it writes. Pure: the repository
// gathers the inputs (new id, signed-in user, largest order key, stored row, now) and writes the
// result.
class CoreDataStamp
{
public:
    struct InsertInputs
    {
        QString todoIndexId; // the id to store (the given one, or a new one when that was empty)
        qint64 userId = -1; // the signed-in user, -1 when signed out
        qint64 maxTrend = 0; // the largest `trend` in the table, 0 when it is empty
        qint64 trendDelta = 0; // a spacing step of 10000 to 19999
        qint64 nowMs = 0;
    };

    // A new row: own id as series id when none is given, creation time now when none is given,
    // a `trend` after every row, the signed-in user as owner, and a never-uploaded, never-synced
    // state (the server's bookkeeping cleared). `id` is left empty for the table to assign.
    static Todo forInsert(const Todo &given, const InsertInputs &inputs);

    // An edit of the row `given.todoIndexId` whose stored state (read before the write) is
    // `stored`: `syncTime` and `version` always grow, the fields only the sync layers set keep
    // their stored values, and the row is marked changed unless the edit marks it deleted.
    static Todo forUpdate(const Todo &given, const std::optional<Todo> &stored, qint64 nowMs);

    enum class DeletionState { trashed, deletedForGood, restored };
    // The trash (-1, `deleteTime` now), delete-for-good (-1, `deleteTime` 1) and restore (1,
    // `deleteTime` 0) writes: `syncTime` now, `version` one more than the given record's, and the
    // fields only the sync layers set kept from the stored row.
    static Todo forDeletionState(
        const Todo &given, const std::optional<Todo> &stored, DeletionState state, qint64 nowMs);
    // The sync rules' state of a task's edit: -1 (deleted here) and -2 (deletion confirmed) stay;
    // everything else becomes 1 (changed).
    static qint64 editedSyncState(qint64 given);

private:
    // Takes the fields only the sync layers set from the stored row, when there is one.
    static void protectSyncMeta(Todo &row, const std::optional<Todo> &stored);
};

} // namespace tarnwick
