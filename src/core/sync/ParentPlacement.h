#pragma once

#include "core/db/Batch.h"
#include "core/db/StoredRowEdit.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"

#include <memory>
#include <optional>
#include <utility>

namespace tarnwick {

// Where a record goes that a write files under a parent gone for good. The user chose the parent
// while it was there, but it may leave before the write: a list or task made here whose upload is
// given up leaves the device (what was under it then moves out), and a list or task may be
// deleted meanwhile. Filed under it, the record would name what no longer is, and where the
// server never stored that parent it would be refused at every try. So, in the write's own
// transaction, the record goes where a give-up moves what was under such a parent: a task to the
// inbox, a sub-task or a sub-list to the top level. A task in the trash is no such parent: what is
// filed under it stays with it, so that a restore brings it all back.
class ParentPlacement
{
public:
    // Adds to `batch`, to run after everything else it writes, the placing of `row`, which the
    // batch writes: each parent it names that the write sets (all of them for a new record,
    // `stored` none; for an edit, those it changes) is checked as the batch leaves the rows, and
    // left when it is gone for good. How many parents are checked.
    static int addTo(Batch &batch, const Todo &row, const std::optional<Todo> &stored);
    static int addTo(Batch &batch, const CategoryEntity &row, const std::optional<CategoryEntity> &stored);

    // `stamp`, the edit of a task or list written in `batch`'s transaction over its row as stored
    // then (StoredRowEdit), with the placing of the row it writes (addTo, over that stored row)
    // added to the end of `batch`.
    template <typename R> static StoredRowEdit::Stamp<R> placing(Batch &batch, StoredRowEdit::Stamp<R> stamp)
    {
        // Both run on the database worker, in the one transaction: the edit, then the placing.
        auto written = std::make_shared<std::optional<std::pair<R, R>>>();
        batch.addLast([written](SqlConnection &c) -> qint64 {
            if (!*written) {
                return 0;
            }
            Batch placed;
            addTo(placed, (*written)->first, (*written)->second);
            return placed.runOn(c);
        });
        return [stamp = std::move(stamp), written](const R &stored) {
            R row = stamp(stored);
            *written = std::pair(row, stored);
            return row;
        };
    }
};

} // namespace tarnwick
