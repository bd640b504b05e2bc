#pragma once

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/SqlConnection.h"
#include "core/sync/EditStamp.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

class SqlConnection;
struct SyncEntityDesc;

// How the user's removal of a record leaves its row. A row is dropped outright only while the
// server cannot have the record; otherwise it is marked deleted, so that its deletion is
// uploaded once any mutation of it still in flight has been answered.
class SyncLocalRemoval
{
public:
    // What the user's removal of one record did.
    enum class Removal { Dropped, Marked, Absent };

    // The user's removal of the record `id` of `desc`'s type, in the caller's transaction (runs on
    // the worker). The row is dropped if the server cannot have it (SyncRecordRules::neverStoredSql:
    // new or edited here, no revision, and no mutation or mark shows the server may hold it, such
    // as one in flight: a creation whose reply was lost may have been applied), with its queued
    // mutation, so no pending row is left without its record; otherwise `mark` writes it deleted
    // over its row as stored. Dropped, Marked, or Absent (no row).
    template <typename R>
    static Removal removeOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId,
        const StoredRowEdit::Stamp<R> &mark)
    {
        if (id.isEmpty()) {
            return Removal::Absent;
        }
        if (dropIfNeverSentOn(c, desc, id, userId)) {
            return Removal::Dropped;
        }
        return StoredRowEdit::on<R>(c, EditStamp::rowOf(desc, id), mark) ? Removal::Marked : Removal::Absent;
    }
    // The same in an immediate transaction of its own, for the signed-in user; without `mark` the
    // row is marked as EditStamp::removal marks one, now. An upload run marking the record's
    // mutation in flight meanwhile is seen.
    template <typename R>
    static QCoro::Task<Removal> remove(const SyncEntityDesc &desc, QString id, StoredRowEdit::Stamp<R> mark = {})
    {
        if (!mark) {
            mark = [now = Clock::instance().nowMs()](const R &stored) { return EditStamp::removal(stored, now); };
        }
        std::shared_ptr<Database> db = co_await DBHelper::getDB();
        std::function<Removal(SqlConnection &)> job
            = [&desc, id, userId = SpUtil::getInt(QStringLiteral("userId"), -1), mark](SqlConnection &c) {
                  return c.immediateTransaction([&] { return removeOn<R>(c, desc, id, userId, mark); });
              };
        QCoro::Task<Removal> removing = db->run(std::move(job));
        StoredRowEdit::editQueued();
        co_return co_await removing;
    }

    // Files the user's record `id` of `desc`'s type (a task or a list) under `value` in `field` (a
    // task's list or parent task, a list's parent), as an edit of its own that goes up: stamped and
    // written as its repository writes an edit (a deletion stays one), in the caller's transaction,
    // queuing nothing; with `from`, only while the field names it. A list is never filed under
    // itself (the top level instead). A record in flight keeps its sent payload: its answer finds
    // it edited since, and the edit goes up after it. Runs on the worker. Whether it was written.
    static bool refileOn(SqlConnection &c, const SyncEntityDesc &desc, const QByteArray &field, const QString &id,
        const QString &value, const std::optional<QString> &from, qint64 userId, qint64 nowMs);

    // The drop of removeOn alone: whether the row was dropped. Runs on the worker.
    static bool dropIfNeverSentOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId);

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
    // Nothing else made or moved under it is lost: a sub-task moves to the top level, a task filed
    // in it or a sub-list to where ParentPlacement::listAfterOn places them, each as an edit of its
    // own that goes up. A list that leaves leaves the pages showing it (CategoryService::leaveGoneLists).
    // How many records left; 0 when nothing was written.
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
    // becomes of each kind). For a list, `listPlace` is where a task filed in it or a sub-list goes
    // (ParentPlacement::listAfterOn of the list, or of the top of the sub-tree leaving with it,
    // found while the list was still there); it is not read for other types. Runs on the worker, in
    // the caller's transaction.
    static void releaseOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId,
        qint64 nowMs, Release mode, const QString &listPlace, Released &out);
    // The same for a record that leaves with nothing else: a list's place found here first.
    static void releaseOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId,
        qint64 nowMs, Release mode, Released &out);
};

} // namespace tarnwick
