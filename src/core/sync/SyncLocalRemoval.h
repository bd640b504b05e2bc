#pragma once

#include <QCoroTask>
#include <QString>

namespace tarnwick {

// How the user's removal of a record leaves its row. A row is dropped outright only while the
// server cannot have the record; otherwise it is marked deleted, so that its deletion is
// uploaded once any mutation of it still in flight has been answered.
class SyncLocalRemoval
{
public:
    // Drops the stored row if the server cannot have it: never sent (sync state 0, no server
    // revision) and no mutation of it in flight for the signed-in user (a creation whose reply
    // was lost may have been applied). Its queued mutation goes with it, so no pending row is left
    // without its record. One transaction, so an upload run marking the record's mutation in
    // flight meanwhile is seen. `table` and `idColumn` are the record table's own names. Whether
    // the row was dropped; when not, the caller marks it deleted.
    static QCoro::Task<bool> dropIfNeverSent(
        QString entityType, QString table, QString idColumn, QString entityId);

    // Whether a mutation of the record is in flight for the signed-in user.
    static QCoro::Task<bool> hasMutationInFlight(QString entityType, QString entityId);
};

} // namespace tarnwick
