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

    // The record's mutations that show the server may hold it although this device holds no
    // revision of it, as an SQL condition over SyncV2PendingMutation: one in flight (a creation
    // whose reply was lost may have been applied), a conflict (the server answered with its
    // version), or one made on a revision (the record was on the server then).
    static QString serverMayHoldRule();

    // A creation the server refused and the user gave up: the server never stored the record and
    // never will, and no download brings it, so it leaves this device without an upload, with
    // what was made here on it and never reached the server either (the records naming it as
    // their parent, level by level: a task's sub-tasks, tag links and key-task marks, a
    // category's sub-categories and tasks). Their mutations go with them, all in one transaction,
    // and only while the record is as it was refused (`syncTime`, `version`), never stored on the
    // server (no revision, unsent) and no mutation of it but the refused `mutationId` shows that
    // the server may hold it. How many records left; 0 when nothing was written.
    static QCoro::Task<int> dropGivenUpCreation(
        QString entityType, QString entityId, qint64 syncTime, qint64 version, QString mutationId);
};

} // namespace tarnwick
