#pragma once

#include "core/model/CategoryQueryDTO.h"
#include "core/tasks/TaskLifecycle.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tarnwick {

class SqlConnection;

// The user's removal of a list with its sub-lists and their tasks, in one immediate transaction,
// so that an upload run finds either all of it or none of it: never a task naming a list that has
// already left, nor a list half removed.
//
// In the transaction, the sub-tree is read as it stands then (the list and its live sub-lists);
// the tasks that go to the trash with each list (those of a sub-list before its parent's) are gated
// with the lists still in place, and a refused one stays, with a warning after the transaction; then
// each list is removed as its repository removes one (dropped outright where the server cannot
// have it, else marked deleted). Where a list leaves the device outright, nothing may name it
// afterwards: a task trashed here takes the list's new place in its own trash write, and every
// other record still naming it (archived, abandoned or refused tasks, a sub-task whose parent lies
// elsewhere, a task already in the trash, a deleted sub-list) moves there as an edit of its own.
// The new place is ParentPlacement::listAfterOn of the removed sub-tree's top.
class ListRemoval
{
public:
    struct Done
    {
        // Every list removed, parents before children.
        QStringList lists;
        // Those that left the device outright.
        QStringList dropped;
        // Those marked deleted that were not new here: their deletion is queued under "category".
        QStringList queued;
        // The tasks trashed with them.
        TaskLifecycle::CategoryTrash trash;
        // Records still naming a list that left were moved; they go up as edits of their own.
        bool moved = false;
    };

    // The live sub-lists of the list, any level deep, as a removal takes them.
    static CategoryQueryDTO subListsQuery(const QString &categoryIndexId, qint64 userId);

    // The removal of the list `topId` for the account `userId` at `nowMs`, inside the caller's
    // transaction (runs on the worker). Nothing when the list is not here or already deleted.
    static Done removeOn(SqlConnection &c, const QString &topId, qint64 userId, qint64 nowMs);

    // The same in an immediate transaction of its own for the signed-in user; then the refusals
    // and errors are shown, the tables told, and the pages leave the lists that went
    // (CategoryService::leaveGoneLists). Queues nothing.
    static QCoro::Task<Done> remove(QString topId);
};

} // namespace tarnwick
