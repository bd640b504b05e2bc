#pragma once

#include "core/db/Batch.h"
#include "core/db/StoredRowEdit.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"

#include <memory>
#include <optional>
#include <utility>

namespace tarnwick {

class SqlConnection;

// Where a record goes that a write files under a parent gone for good. The user chose the parent
// while it was there, but it may leave before the write: a list or task made here whose upload is
// given up leaves the device (what was under it then moves out), and a list or task may be
// deleted meanwhile. Filed under it, the record would name what no longer is, and where the
// server never stored that parent it would be refused at every try. So, in the write's own
// transaction, the record goes where every path that moves a record off a parent that is gone
// sends it: a sub-task to the top level, and a task or sub-list to the place listAfterOn gives. A
// task in the trash is no such parent: what is filed under it stays with it, so that a restore
// brings it all back.
class ParentPlacement
{
public:
    // Which parents of a written row are checked: those the write sets (all of them for a new
    // record), or besides those the list it is filed in, set or not (a restore brings a record
    // back to the list it had, which may have gone meanwhile).
    enum class Check { Set, SetAndList };

    // Adds to `batch`, to run after everything else it writes, the placing of `row`, which the
    // batch writes: each parent it names that the write sets (all of them for a new record,
    // `stored` none; for an edit, those it changes; with Check::SetAndList also its list) is
    // checked as the batch leaves the rows, and left when it is gone for good. How many parents
    // are checked.
    static int addTo(Batch &batch, const Todo &row, const std::optional<Todo> &stored, Check check = Check::Set);
    static int addTo(Batch &batch, const CategoryEntity &row, const std::optional<CategoryEntity> &stored,
        Check check = Check::Set);

    // `stamp`, the edit of a task or list written in `batch`'s transaction over its row as stored
    // then (StoredRowEdit), with the placing of the row it writes (addTo, over that stored row)
    // added to the end of `batch`.
    template <typename R>
    static StoredRowEdit::Stamp<R> placing(Batch &batch, StoredRowEdit::Stamp<R> stamp, Check check = Check::Set)
    {
        // Both run on the database worker, in the one transaction: the edit, then the placing.
        auto written = std::make_shared<std::optional<std::pair<R, R>>>();
        batch.addLast([written, check](SqlConnection &c) -> qint64 {
            if (!*written) {
                return 0;
            }
            Batch placed;
            addTo(placed, (*written)->first, (*written)->second, check);
            return placed.runOn(c);
        });
        return [stamp = std::move(stamp), written](const R &stored) {
            R row = stamp(stored);
            *written = std::pair(row, stored);
            return row;
        };
    }

    // Where a task filed in the list `listId`, or a sub-list under it, goes when that list is gone
    // for good or about to go (the top of a sub-tree being removed): in a tree of the user's own,
    // the inbox (a sub-list: the top level); in a shared tree, the nearest list above `listId` that
    // is not gone for good, as nothing may leave a shared tree for the inbox or the top level (the
    // server refuses the move). The inbox and the top level are "", as is a list this device holds
    // no row of (its tree is not known). `userId` is the account whose rows are read. Runs on the
    // database worker, inside the caller's transaction.
    static QString listAfterOn(SqlConnection &c, const QString &listId, qint64 userId);
};

} // namespace tarnwick
