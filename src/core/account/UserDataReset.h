#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tarnwick {

// The local data of an account, as sign-out and the next sign-in see it: what has not reached
// the server yet, and the transactions that empty it.
class UserDataReset
{
public:
    // The records of `userId` whose changes the server has not received, by the upload's rules
    // (UnsentChanges), in the tables sign-out empties: tasks, categories, tags, task-tag links,
    // key-task marks, week summaries and focus records. Templates stay on the device and are
    // not counted. Throws DbError.
    static QCoro::Task<qint64> countUnsentChanges(qint64 userId);

    // Empties the synchronised tables (every row, templates excepted) and deletes the pending
    // uploads of `userId`, in one transaction: all of it or nothing. Fires the tables' change
    // streams after the commit. Throws DbError, with nothing deleted.
    static QCoro::Task<void> emptyAll(qint64 userId);
    // Deletes only the rows of `userId` from the same tables, and its pending uploads, in one
    // transaction. Rows of other users and of nobody stay. Throws DbError, with nothing deleted.
    static QCoro::Task<void> removeUserRows(qint64 userId);

    // Sets every download cursor back (the revision cursors and the bookkeeping of the older
    // download scheme), so the next account downloads everything. Yields false when a key could
    // not be written.
    static QCoro::Task<bool> resetDownloadCursors();
};

} // namespace tarnwick
