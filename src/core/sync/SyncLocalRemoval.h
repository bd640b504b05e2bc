#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tarnwick {

class SqlConnection;
struct SyncEntityDesc;

// How the user's removal of a record leaves its row. A row is dropped outright only while the
// server cannot have the record; otherwise it is marked deleted, so that its deletion is
// uploaded once any mutation of it still in flight has been answered.
class SyncLocalRemoval
{
public:
    // Drops the stored row if the server cannot have it (SyncRecordRules::neverStoredSql: new or
    // edited here, no revision, and no mutation or mark shows the server may hold it, such as one
    // in flight: a creation whose reply was lost may have been applied). Its queued mutation goes
    // with it, so no pending row is left without its record. One transaction, so an upload run
    // marking the record's mutation in flight meanwhile is seen. `table` and `idColumn` are the
    // record table's own names. Whether the row was dropped; when not, the caller marks it
    // deleted.
    static QCoro::Task<bool> dropIfNeverSent(
        QString entityType, QString table, QString idColumn, QString entityId);

    // Whether a row of `userId`'s beside the record shows that the server may hold it although
    // this device keeps no revision of it (SyncRecordRules::serverMayHoldRowSql: a mutation in
    // flight, a conflict, the mark that the server holds it, a change made on a revision).
    static QCoro::Task<bool> serverMayHold(QString entityType, QString entityId, qint64 userId);

    // A creation the server refused and the user gave up (or a change or deletion of such a
    // record): the server never stored the record and never will, and no download brings it, so
    // it leaves this device without an upload, in one transaction, and only while the record is
    // as it was refused (`syncTime`, `version`) and the server cannot hold it (no revision, and no
    // mutation of it but the refused `mutationId` shows it may), whatever its state here. What
    // cannot be without it goes with it: a task's tag links and key-task marks, a tag's links
    // (removed when the server cannot hold them, else marked deleted so their deletion goes up).
    // Nothing else made or moved under it is lost: a task filed in it moves to the inbox, a
    // sub-task or a sub-category to the top level, each as an edit of its own that goes up. How
    // many records left; 0 when nothing was written.
    static QCoro::Task<int> dropGivenUpCreation(
        QString entityType, QString entityId, qint64 syncTime, qint64 version, QString mutationId);

    // What leaving a record did to what names it: the type of each record removed, and of each
    // record moved out from under it or marked deleted.
    struct Released
    {
        QStringList removedTypes;
        QStringList changedTypes;
    };
    // Which of the records naming a record leave it: all of them (a record the server never had
    // leaves this device), or only the tasks and sub-lists the server cannot hold (the server
    // deleted the record for good: what it holds stays as it has it, and links and marks made here
    // go up as they are).
    enum class Release { All, NeverStoredOnly };
    // What names the record `id` of `desc` leaves it, by `mode` (see dropGivenUpCreation for what
    // becomes of each kind). Runs on the worker, in the caller's transaction.
    static void releaseOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId,
        qint64 nowMs, Release mode, Released &out);
};

} // namespace tarnwick
