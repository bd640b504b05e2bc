// The SQL of the upload: records read with their upload flags and written back only while they
// are as read (an edit made meanwhile is kept), the pending rows the store's interface does not
// list (in flight, refused, given up, never to be sent), and the transaction that stores a
// chunk's applied answers with their pending rows.

#include "core/sync/SyncUploadInternal.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"
#include "core/model/RecordDecodeError.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncServerVersion.h"
#include "core/sync/SyncV2All.h"

#include <QSet>

namespace tarnwick {

namespace syncupload {

namespace {
// Writes are made without change events: the step notifies its table once at its end. The row
// is written whole only while it is as it was read: the user may have edited it since (the
// record is read before the step's awaits), and that edit must neither be overwritten nor marked
// synced. Then only the columns the server's answer owns are written, and the edit is uploaded
// next, based on the revision written. Runs on the database's worker; true when the edit was kept.
bool writeRecordOn(SqlConnection &c, const QString &table, const SyncRecord &record)
{
    const FieldValue rowId = record.map.value(QByteArrayView("id"));
    const QString whole
        = SqlBuilder::update(table, record.map, QStringLiteral("id = ? AND syncTime = ? AND version = ?"));
    if (c.execute(whole,
            SqlBuilder::valuesOf(record.map)
                + QList<FieldValue> { rowId, record.readSyncTime, record.readVersion })
        > 0) {
        return false;
    }
    FieldMap answered;
    for (const char *column :
        { "serverRev", "syncConflictState", "lastModifiedBy", "lastModifiedDeviceId" }) {
        if (record.map.contains(QByteArrayView(column))) {
            answered.insert(QByteArrayView(column), record.map.value(QByteArrayView(column)));
        }
    }
    if (answered.isEmpty()) {
        return false;
    }
    c.execute(SqlBuilder::update(table, answered, QStringLiteral("id = ?")),
        SqlBuilder::valuesOf(answered) + QList<FieldValue> { rowId });
    return true;
}
} // namespace

QString uploadFlagColumns(const SyncEntityDesc &desc)
{
    const auto flag = [](const QString &rule) { return rule.isEmpty() ? QStringLiteral("0") : rule; };
    return QStringLiteral("CASE WHEN (%1) THEN 1 ELSE 0 END AS syncDropped, CASE WHEN (%2) THEN 1 ELSE 0 "
                          "END AS syncWaits, CASE WHEN (%3) THEN 1 ELSE 0 END AS syncParentUnsent")
        .arg(flag(desc.dropRule), flag(desc.parentWaitRule), flag(desc.parentUnsentRule));
}

QString recordColumns(const SyncEntityDesc &desc)
{
    return QStringLiteral("r.*, ") + uploadFlagColumns(desc);
}

QCoro::Task<ResultSet> syncQuery(QString sql, QList<FieldValue> args)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> task = db->rawQuery(std::move(sql), std::move(args));
    co_return co_await task;
}

QList<SyncRecord> decodeRecords(const SyncEntityDesc &desc, const ResultSet &rows)
{
    QList<SyncRecord> records;
    records.reserve(rows.rowCount());
    const int droppedColumn = rows.columnIndex("syncDropped");
    const int waitsColumn = rows.columnIndex("syncWaits");
    const int parentColumn = rows.columnIndex("syncParentUnsent");
    for (int r = 0; r < rows.rowCount(); ++r) {
        try {
            SyncRecord record { desc.normalize(rows.rowMap(r)),
                droppedColumn >= 0 && rows.at(r, droppedColumn).integer() == 1,
                waitsColumn >= 0 && rows.at(r, waitsColumn).integer() == 1,
                parentColumn >= 0 && rows.at(r, parentColumn).integer() == 1 };
            record.readSyncTime = record.integer("syncTime");
            record.readVersion = record.integer("version");
            records.append(std::move(record));
        } catch (const RecordDecodeError &e) {
            // One unreadable row must not hold back the others.
            LogUtil::w(
                logHead(desc) + QStringLiteral("skipped an unreadable row: ") + QString::fromUtf8(e.what()));
        }
    }
    return records;
}

QCoro::Task<std::optional<SyncRecord>> loadRecord(const SyncEntityDesc &desc, QString id)
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2 r WHERE r.%3 = ? ORDER BY r.id LIMIT 1")
                            .arg(recordColumns(desc), desc.table, QString::fromLatin1(desc.idField));
    QList<FieldValue> args { id };
    const ResultSet rows = co_await syncQuery(sql, std::move(args));
    const QList<SyncRecord> records = decodeRecords(desc, rows);
    co_return records.isEmpty() ? std::nullopt : std::optional<SyncRecord>(records.first());
}

// The records with these text ids, keyed by id: the first row of each, as loadRecord reads it.
QCoro::Task<QHash<QString, SyncRecord>> loadRecords(const SyncEntityDesc &desc, QStringList ids)
{
    QHash<QString, SyncRecord> byId;
    QList<FieldValue> args;
    for (const QString &id : ids) {
        args.append(id);
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 r WHERE r.%3 IN (%4) ORDER BY r.id")
                            .arg(recordColumns(desc), desc.table, QString::fromLatin1(desc.idField),
                                SqlBuilder::marks(args.size()));
    const ResultSet rows = co_await syncQuery(sql, std::move(args));
    for (SyncRecord &record : decodeRecords(desc, rows)) {
        const QString id = record.text(desc.idField);
        if (!byId.contains(id)) {
            byId.insert(id, std::move(record));
        }
    }
    co_return byId;
}

void logKeptEdit(const SyncEntityDesc &desc, const SyncRecord &record)
{
    LogUtil::d(logHead(desc) + QStringLiteral("edited while its answer was taken: kept the edit, id=")
        + record.text(desc.idField));
}

QCoro::Task<void> writeRecord(const SyncEntityDesc &desc, SyncRecord record)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<bool(SqlConnection &)> job
        = [table = desc.table, record](SqlConnection &c) { return writeRecordOn(c, table, record); };
    QCoro::Task<bool> writing = db->run<bool>(std::move(job));
    if (co_await writing) {
        logKeptEdit(desc, record);
    }
}

// --- pending rows the store's interface does not list ---
// The user's mutations of one type in `state`, oldest first: those sent whose result is not
// known yet ("inflight"), the changes the server refused until the user acts ("refused"), or those
// the user gave up ("given_up").
QCoro::Task<QList<SyncV2PendingMutation>> rowsInState(qint64 userId, QString entityType, QString state)
{
    QList<FieldValue> args { userId, entityType, state };
    const ResultSet rows = co_await syncQuery(
        QStringLiteral(
            "SELECT * FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND state = ? "
            "ORDER BY createdAt, mutationId"),
        std::move(args));
    QList<SyncV2PendingMutation> list;
    for (int r = 0; r < rows.rowCount(); ++r) {
        list.append(SyncV2PendingMutationDao::rowAt(rows, r));
    }
    co_return list;
}

QCoro::Task<QList<SyncV2PendingMutation>> inflightRows(qint64 userId, QString entityType)
{
    return rowsInState(userId, std::move(entityType), kInflight);
}

// Rows waiting (pending, refused or given up) that the upload would never send: their record
// is gone, or it is no longer one its type's upload sends (in step with the server, a confirmed
// deletion, sample data). An intent queues a row whatever the record's state (tagging a task
// queues its tags, changed or not), and a settled conflict or a download can put a record in
// step while a row still stands for it. Each is dropped here with its reason in the log, in one
// transaction with the check, so a row whose record is edited meanwhile stays.
QCoro::Task<void> dropRowsNeverSent(const SyncEntityDesc &desc, qint64 userId)
{
    const QString where = QStringLiteral(
        "p.userId = ? AND p.entityType = ? AND p.state IN ('pending', 'refused', '%4') AND NOT EXISTS "
        "(SELECT 1 FROM %1 r WHERE r.%2 = p.entityId AND r.userId = p.userId AND (%3))")
                              .arg(desc.table, QString::fromLatin1(desc.idField), desc.selectRule,
                                  SyncRecordRules::kGivenUp);
    const QString select
        = QStringLiteral("SELECT p.mutationId, (SELECT r.syncState FROM %1 r WHERE r.%2 = p.entityId ORDER "
                         "BY r.id LIMIT 1) AS recordState FROM SyncV2PendingMutation p WHERE %3")
              .arg(desc.table, QString::fromLatin1(desc.idField), where);
    const QString remove
        = QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE mutationId IN (SELECT p.mutationId FROM "
                         "SyncV2PendingMutation p WHERE %1)")
              .arg(where);
    const QList<FieldValue> args { userId, desc.entityType };
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<ResultSet(SqlConnection &)> job = [select, remove, args](SqlConnection &c) {
        return c.immediateTransaction([&] {
            ResultSet found = c.query(select, args);
            if (!found.isEmpty()) {
                c.execute(remove, args);
            }
            return found;
        });
    };
    QCoro::Task<ResultSet> dropping = db->run<ResultSet>(std::move(job));
    const ResultSet dropped = co_await dropping;
    for (int r = 0; r < dropped.rowCount(); ++r) {
        const FieldValue state = dropped.value(r, "recordState");
        QString reason;
        if (state.isNull()) {
            reason = QStringLiteral("its record is gone");
        } else if (state.integer() == 100) {
            reason = QStringLiteral("its record is in step with the server");
        } else if (state.integer() == -2) {
            reason = QStringLiteral("its record's deletion is confirmed");
        } else {
            reason = QStringLiteral("its record is not one this upload sends (syncState %1)")
                         .arg(state.integer());
        }
        LogUtil::i(logHead(desc) + QStringLiteral("dropped a queued mutation that is never sent, ") + reason
            + QStringLiteral(": mutationId=") + dropped.value(r, "mutationId").text());
    }
}

namespace {
// The record's pending row, deleted only while the record is as it was read (its row id, sync
// time and version): the condition and the delete are one statement. Runs on the worker.
int dropPendingWhileAsReadOn(
    SqlConnection &c, const SyncEntityDesc &desc, const SyncRecord &record, qint64 userId)
{
    return c.execute(
        QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND "
                       "entityId = ? AND state = 'pending' AND EXISTS (SELECT 1 FROM %1 r WHERE "
                       "r.id = ? AND r.syncTime = ? AND r.version = ?)")
            .arg(desc.table),
        { userId, desc.entityType, record.text(desc.idField), record.map.value(QByteArrayView("id")),
            record.readSyncTime, record.readVersion });
}
} // namespace

// Deletes the pending row an intent made for a record that is not to be sent as it is, but only
// while the record is as it was read: an edit stored since (an assignment, whose pending row alone
// carries the assignee) keeps its row and goes up.
QCoro::Task<void> dropPendingWhileAsRead(const SyncEntityDesc &desc, SyncRecord record, qint64 userId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<int(SqlConnection &)> job = [&desc, record, userId](SqlConnection &c) {
        return dropPendingWhileAsReadOn(c, desc, record, userId);
    };
    QCoro::Task<int> dropping = db->run<int>(std::move(job));
    if (co_await dropping > 0) {
        LogUtil::d(logHead(desc) + QStringLiteral("not sent, unchanged since its refusal: id=")
            + record.text(desc.idField));
    }
}

// A record its type settles here and never sends (SyncEntityDesc::dropRule): kept as a
// tombstone or removed, with its queued mutation, in one transaction and only while the record
// is as it was read. A record edited since (a deletion undone) stays with its mutation, and its
// edit is uploaded next. A deletion settled so never reached the server, so nothing may name the
// record afterwards: in the same transaction what still names it leaves it as after a give-up
// (SyncLocalRemoval::releaseOn; a list's tasks and sub-lists for ParentPlacement::listAfterOn),
// and goes up.
QCoro::Task<void> settleDropped(const SyncEntityDesc &desc, SyncRecord record, qint64 userId)
{
    struct Settled
    {
        bool settled = false;
        SyncLocalRemoval::Released released;
    };
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<Settled(SqlConnection &)> job = [&desc, record, userId, nowMs = Clock::instance().nowMs()](
                                                      SqlConnection &c) {
        return c.immediateTransaction([&] {
            Settled out;
            const QList<FieldValue> asRead { record.map.value(QByteArrayView("id")), record.readSyncTime,
                record.readVersion };
            const QString where = QStringLiteral("id = ? AND syncTime = ? AND version = ?");
            int settled = 0;
            if (desc.drop == SyncEntityDesc::Drop::Tombstone) {
                FieldMap tombstone = record.map;
                tombstone.insert(QByteArrayView("syncState"), qint64(-2));
                settled = c.execute(SqlBuilder::update(desc.table, tombstone, where),
                    SqlBuilder::valuesOf(tombstone) + asRead);
            } else {
                settled = c.execute(SqlBuilder::remove(desc.table, where), asRead);
            }
            if (settled > 0) {
                const QString id = record.text(desc.idField);
                c.execute(
                    QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? "
                                   "AND entityId = ? AND state = 'pending'"),
                    { userId, desc.entityType, id });
                SyncLocalRemoval::releaseOn(
                    c, desc, id, userId, nowMs, SyncLocalRemoval::Release::All, out.released);
                out.settled = true;
            }
            return out;
        });
    };
    QCoro::Task<Settled> settling = db->run<Settled>(std::move(job));
    const Settled done = co_await settling;
    if (!done.settled) {
        logKeptEdit(desc, record);
    }
    const QStringList touched = done.released.removedTypes + done.released.changedTypes;
    for (const QString &type : QSet<QString>(touched.cbegin(), touched.cend())) {
        ChangeHub::instance().notify(SyncEntityDesc::byType(type)->stream);
    }
    if (!done.released.changedTypes.isEmpty()) {
        LogUtil::d(logHead(desc) + QStringLiteral("%1 record(s) naming a deletion the server never saw left it: id=")
                                       .arg(done.released.changedTypes.size())
            + record.text(desc.idField));
        SyncV2All::startPushTask();
    }
}

namespace {
const QString kAssigneeKey = QStringLiteral("assignedToUserId");

// The record's pending rows beside the mutation `mutationId`, oldest first (mutationId,
// updatedAt): a change made here since that mutation went, waiting to be sent after its answer.
const QString kPendingBesideSql = QStringLiteral(
    "SELECT mutationId, updatedAt FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND "
    "entityId = ? AND state = 'pending' AND mutationId <> ? ORDER BY createdAt, mutationId");

QList<FieldValue> besideArgs(
    const SyncEntityDesc &desc, const QString &id, qint64 userId, const QString &mutationId)
{
    return { userId, desc.entityType, id, mutationId };
}

// The pending rows beside as read (each row's id and the time it was last merged into), to tell
// whether a change was merged beside since.
QString pendingBesideSignature(const ResultSet &rows)
{
    QStringList parts;
    for (int r = 0; r < rows.rowCount(); ++r) {
        parts.append(rows.at(r, 0).text() + QLatin1Char('@') + QString::number(rows.at(r, 1).integer()));
    }
    return parts.join(QLatin1Char(';'));
}

// The record's edit stamp as stored (its first row), none when it is not here.
std::optional<std::pair<qint64, qint64>> storedStampOn(
    SqlConnection &c, const SyncEntityDesc &desc, const QString &id)
{
    const ResultSet stored
        = c.query(QStringLiteral("SELECT syncTime, version FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1")
                      .arg(desc.table, QString::fromLatin1(desc.idField)),
            { id });
    if (stored.isEmpty()) {
        return std::nullopt;
    }
    return std::pair(stored.at(0, 0).integer(), stored.at(0, 1).integer());
}

// Whether the mutation carries a task's assignee (an assignment goes with every mutation of the
// task after it until one is applied).
bool carriesAssigneeOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &mutationId)
{
    if (desc.payload != SyncEntityDesc::Payload::Todo) {
        return false;
    }
    const ResultSet row = c.query(
        QStringLiteral("SELECT payloadJson FROM SyncV2PendingMutation WHERE mutationId = ?"), { mutationId });
    return !row.isEmpty()
        && SyncV2PendingMutationDao::safeDecodePayloadJson(row.at(0, 0).text()).contains(kAssigneeKey);
}

// Whether the record is here with a change still to be sent (not in step, not a confirmed deletion).
bool waitsForUploadOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id)
{
    return !c.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND syncState NOT IN (100, -2) LIMIT 1")
                        .arg(desc.table, QString::fromLatin1(desc.idField)),
                 { id })
                .isEmpty();
}

// The refused mutation `mutationId` of the record gives way, inside the caller's transaction: the
// record keeps one pending row, so beside a pending row (a change made since) it is folded into
// that row, and otherwise it goes back to pending to be sent again (`putBack`) or leaves (settled
// as replaced: the record's change made since goes up by itself). A task's mutation that carries
// the assignee hands it, as the task holds it now, to the row that stays; with none staying it
// stays itself, pending, while the task has a change to send (the next run merges that change
// into it, the key kept): an assignment is never lost by its mutation giving way.
void giveWayOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId,
    const QString &mutationId, bool putBack)
{
    const bool carries = carriesAssigneeOn(c, desc, mutationId);
    const ResultSet beside = c.query(kPendingBesideSql, besideArgs(desc, id, userId, mutationId));
    const QString remove = QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE mutationId = ?");
    if (!beside.isEmpty()) {
        const QString stays = beside.at(0, 0).text();
        for (int r = 1; r < beside.rowCount(); ++r) {
            const QString other = beside.at(r, 0).text();
            if (carriesAssigneeOn(c, desc, other)) {
                SyncV2PendingMutationDao::carryAssigneeOn(c, stays, id);
            }
            c.execute(remove, { other });
        }
        if (carries) {
            SyncV2PendingMutationDao::carryAssigneeOn(c, stays, id);
        }
        c.execute(remove, { mutationId });
        return;
    }
    if (putBack || (carries && waitsForUploadOn(c, desc, id))) {
        c.execute(
            QStringLiteral("UPDATE SyncV2PendingMutation SET state = 'pending' WHERE mutationId = ? AND "
                           "state = 'inflight'"),
            { mutationId });
        if (carries) {
            SyncV2PendingMutationDao::carryAssigneeOn(c, mutationId, id);
        }
        return;
    }
    c.execute(remove, { mutationId });
}

void markServerHoldsOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId)
{
    if (storedStampOn(c, desc, id)) {
        SyncV2PendingMutationDao::setServerHeldOn(c, desc.entityType, id, userId, true);
    }
}
} // namespace

// The mutation of a refused change that a later edit replaced gives way to that edit (giveWayOn);
// with `serverHolds` (the refusal came with the server's copy of a record that has no revision
// here) the mark that the server holds the record is set in the same transaction, so that the
// later edit, a deletion too, is sent rather than settled here as one the server never saw.
QCoro::Task<void> dropReplaced(
    const SyncEntityDesc &desc, QString mutationId, QString entityId, qint64 userId, bool serverHolds)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<bool(SqlConnection &)> job
        = [&desc, mutationId, entityId, userId, serverHolds](SqlConnection &c) {
              return c.immediateTransaction([&] {
                  if (serverHolds) {
                      markServerHoldsOn(c, desc, entityId, userId);
                  }
                  giveWayOn(c, desc, entityId, userId, mutationId, false);
                  return true;
              });
          };
    QCoro::Task<bool> dropping = db->run<bool>(std::move(job));
    co_await dropping;
}

QCoro::Task<BeforeQuestion> readBeforeQuestion(
    const SyncEntityDesc &desc, QString entityId, QString mutationId, qint64 userId)
{
    BeforeQuestion read;
    const ResultSet beside
        = co_await syncQuery(kPendingBesideSql, besideArgs(desc, entityId, userId, mutationId));
    read.pendingBeside = pendingBesideSignature(beside);
    QCoro::Task<std::optional<SyncRecord>> loading = loadRecord(desc, entityId);
    read.record = co_await loading;
    co_return read;
}

QCoro::Task<AnswerTaken> takeAnswer(const SyncEntityDesc &desc, SyncRecord record, QString mutationId,
    qint64 userId, AnswerCheck check, AnswerWrite write)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<AnswerTaken(SqlConnection &)> job
        = [&desc, record, mutationId, userId, check, write](SqlConnection &c) {
              return c.immediateTransaction([&] {
                  const QString id = record.text(desc.idField);
                  const std::optional<std::pair<qint64, qint64>> stamp = storedStampOn(c, desc, id);
                  const bool changed = !stamp || *stamp != std::pair(record.readSyncTime, record.readVersion)
                      || (check.pendingBeside
                          && pendingBesideSignature(
                                 c.query(kPendingBesideSql, besideArgs(desc, id, userId, mutationId)))
                              != *check.pendingBeside);
                  if (changed) {
                      if (check.serverHolds) {
                          markServerHoldsOn(c, desc, id, userId);
                      }
                      giveWayOn(c, desc, id, userId, mutationId, false);
                      return AnswerTaken::Replaced;
                  }
                  switch (write) {
                  case AnswerWrite::Nothing:
                      break;
                  case AnswerWrite::PutBack:
                      giveWayOn(c, desc, id, userId, mutationId, true);
                      break;
                  case AnswerWrite::Record:
                      writeRecordOn(c, desc.table, record);
                      break;
                  }
                  return AnswerTaken::Taken;
              });
          };
    QCoro::Task<AnswerTaken> taking = db->run<AnswerTaken>(std::move(job));
    co_return co_await taking;
}

// The answer to a conflict that came without the server's version: the record written without a
// revision (`record`), its mutation gone and the mark that the server holds it, in one
// transaction, so that nothing here ever takes the record for one the server never had.
QCoro::Task<void> resetWithoutRevision(
    const SyncEntityDesc &desc, SyncRecord record, QString mutationId, qint64 userId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<bool(SqlConnection &)> job = [&desc, record, mutationId, userId](SqlConnection &c) {
        return c.immediateTransaction([&] {
            SyncV2PendingMutationDao::setServerHeldOn(
                c, desc.entityType, record.text(desc.idField), userId, true);
            const bool kept = writeRecordOn(c, desc.table, record);
            c.execute(
                QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE mutationId = ?"), { mutationId });
            return kept;
        });
    };
    QCoro::Task<bool> writing = db->run<bool>(std::move(job));
    if (co_await writing) {
        logKeptEdit(desc, record);
    }
}

// Keeps the mutation as the record's change the user gave up ("given_up"), whatever its state.
QCoro::Task<void> markGivenUp(QString mutationId)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<int> writing = db->rawUpdate(
        QStringLiteral("UPDATE SyncV2PendingMutation SET state = ?, updatedAt = ? WHERE mutationId = ?"),
        { SyncRecordRules::kGivenUp, Clock::instance().nowMs(), mutationId });
    co_await writing;
}

// A change refused in part, sent again without that part: the server's values of `fields` taken
// over the record as it was read (SyncServerVersion; none: only checked; a list gone here that they
// name is replaced by the record's new place, which goes up as an edit of its own) and its mutation
// kept in flight as `payload`, in one immediate transaction, so a quit leaves both done or neither.
// Kept in flight, not pending for a moment: an intent merged then would rewrite the payload with the
// record as it is here, what the server refused included, and send that again. `refusedBeside`:
// refused keys with the values they were refused with, which a pending row beside (a change merged
// while the refused one was out, which took them on) leaves out too where it carries the same value.
QCoro::Task<PutBack> putBackAndResend(const SyncEntityDesc &desc, SyncRecord record, FieldMap fields,
    QString mutationId, QJsonObject payload, qint64 userId, QJsonObject refusedBeside)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<PutBack(SqlConnection &)> job
        = [&desc, id = record.text(desc.idField), asRead = std::pair(record.readSyncTime, record.readVersion),
              fields, mutationId, payload, refusedBeside, userId,
              nowMs = Clock::instance().nowMs()](SqlConnection &c) {
              return c.immediateTransaction([&] {
                  PutBack done;
                  done.outcome
                      = SyncServerVersion::takeFieldsOn(c, desc, id, fields, asRead, userId, nowMs, done.refiled);
                  c.execute(QStringLiteral("UPDATE SyncV2PendingMutation SET payloadJson = ?, state = ?, "
                                           "updatedAt = ? WHERE mutationId = ?"),
                      { compactJson(payload), kInflight, nowMs, mutationId });
                  if (!refusedBeside.isEmpty()) {
                      const ResultSet beside
                          = c.query(QStringLiteral("SELECT mutationId, payloadJson FROM "
                                                   "SyncV2PendingMutation WHERE userId = ? AND "
                                                   "entityType = ? AND entityId = ? AND state = 'pending'"),
                              { userId, desc.entityType, id });
                      for (int r = 0; r < beside.rowCount(); ++r) {
                          QJsonObject besidePayload
                              = SyncV2PendingMutationDao::safeDecodePayloadJson(beside.at(r, 1).text());
                          bool stripped = false;
                          for (auto it = refusedBeside.constBegin(); it != refusedBeside.constEnd(); ++it) {
                              if (besidePayload.contains(it.key())
                                  && besidePayload.value(it.key()) == it.value()) {
                                  besidePayload.remove(it.key());
                                  stripped = true;
                              }
                          }
                          if (stripped) {
                              c.execute(QStringLiteral("UPDATE SyncV2PendingMutation SET payloadJson = ? "
                                                       "WHERE mutationId = ?"),
                                  { compactJson(besidePayload), beside.at(r, 0).text() });
                          }
                      }
                  }
                  return done;
              });
          };
    QCoro::Task<PutBack> writing = db->run<PutBack>(std::move(job));
    const PutBack done = co_await writing;
    if (done.outcome == SyncServerVersion::Outcome::ChangedSince) {
        logKeptEdit(desc, record);
    }
    if (done.refiled) {
        LogUtil::d(logHead(desc) + QStringLiteral("put back off a list that is gone here, to \"%1\": id=")
                                       .arg(done.refiled->listId)
            + record.text(desc.idField));
        ChangeHub::instance().notify(desc.stream);
    }
    co_return done;
}

// Stores the settled records and deletes their pending rows in one transaction: a record is
// never marked synced while its pending row stays to be answered again, nor the other way round,
// and a chunk's answers cost one write of the file, not three per record.
QCoro::Task<void> commitApplied(const SyncEntityDesc &desc, qint64 userId, QList<AppliedSettle> settles)
{
    if (settles.isEmpty()) {
        co_return;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<QList<int>(SqlConnection &)> job = [table = desc.table, entityType = desc.entityType,
                                                         settles, userId](SqlConnection &c) {
        return c.immediateTransaction([&] {
            QList<int> kept;
            for (int i = 0; i < settles.size(); ++i) {
                const AppliedSettle &settle = settles.at(i);
                if (settle.remove) {
                    c.execute(SqlBuilder::remove(table, QStringLiteral("id = ?")),
                        { settle.record.map.value(QByteArrayView("id")) });
                } else if (writeRecordOn(c, table, settle.record)) {
                    kept.append(i);
                }
                // Applied, but no revision came back: the server holds the record all the same. With
                // a revision here (or the record gone) the mark says nothing more.
                SyncV2PendingMutationDao::setServerHeldOn(c, entityType, settle.entityId, userId,
                    !settle.remove && settle.record.integer("serverRev") < 1);
                c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE mutationId = ?"),
                    { settle.mutationId });
            }
            return kept;
        });
    };
    QCoro::Task<QList<int>> committing = db->run<QList<int>>(std::move(job));
    const QList<int> kept = co_await committing;
    for (const int i : kept) {
        logKeptEdit(desc, settles.at(i).record);
    }
    for (const AppliedSettle &settle : settles) {
        forgetBackOff(desc, userId, settle.entityId);
    }
}

} // namespace syncupload

QCoro::Task<void> SyncUploadEngine::resetRetryableConflicts(qint64 userId)
{
    using namespace syncupload;
    if (userId <= 0) {
        co_return;
    }
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    const QList<SyncV2PendingMutation> rows = co_await store.queryConflictsWithoutSnapshot(userId);
    for (const SyncV2PendingMutation &row : rows) {
        if (row.mutationId.isEmpty() || row.entityType.isEmpty() || row.entityId.isEmpty()) {
            continue;
        }
        co_await store.setState(row.mutationId);
        const SyncEntityDesc *desc = SyncEntityDesc::byType(row.entityType);
        if (!desc || desc->entityType == QStringLiteral("tomato")) {
            continue;
        }
        if (std::optional<SyncRecord> record = co_await loadRecord(*desc, row.entityId)) {
            record->set("syncConflictState", qint64(0));
            co_await writeRecord(*desc, *record);
        }
    }
}

} // namespace tarnwick
