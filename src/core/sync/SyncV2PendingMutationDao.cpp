/*
 * Stores local changes waiting for upload in the SyncV2PendingMutation table and moves them
 * through their states. An intent becomes a PendingMerge on the caller's thread, then a job given
 * to Database::run folds it into the record's pending row inside one immediate transaction.
 * Marking puts rows in flight and returns them for sending; afterwards they can be rolled back,
 * deleted, refused or kept as a conflict with the server's snapshot. Helpers ending in "On" work
 * on a connection passed in, so that they can share a transaction with other writes. The table
 * also holds marker rows for records in the server-held state.
 */
#include "core/sync/SyncV2PendingMutationDao.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/sync/SyncRecordRules.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>

namespace tarnwick {

namespace {
// These texts are stored in the state column, so changing one would leave rows already written
// under the old text unmatched by the queries here.
const QString kPendingState = QStringLiteral("pending");
const QString kInflightState = QStringLiteral("inflight");
const QString kConflictState = QStringLiteral("conflict");
const QString kRefusedState = QStringLiteral("refused");
// rowAt reads its fields by these column names, so a new field has to be added in both places.
const QString kPendingColumns = QStringLiteral(
    "mutationId, userId, entityType, entityId, action, baseRev, payloadJson, serverSnapshotJson, state, "
    "createdAt, updatedAt");
const QString kSelectPending
    = QStringLiteral("SELECT ") + kPendingColumns + QStringLiteral(" FROM SyncV2PendingMutation WHERE ");
// The placeholders are bound in this order: user, entity type, entity id, state. Callers that
// append a condition add its value after these four.
const QString kByEntityAndState
    = QStringLiteral("userId = ? AND entityType = ? AND entityId = ? AND state = ?");

QString pendingJsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The tail is joined directly to the condition, so it must start with a space, as " LIMIT 1" does.
// Values go through args, one for each placeholder in the condition.
QCoro::Task<QList<SyncV2PendingMutation>> queryPendingRows(
    QString where, QList<FieldValue> args, QString tail)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> query = db->rawQuery(kSelectPending + where + tail, std::move(args));
    const ResultSet rows = co_await query;
    QList<SyncV2PendingMutation> found;
    found.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        found.append(SyncV2PendingMutationDao::rowAt(rows, r));
    }
    co_return found;
}

// Without an order the database may pick whichever matching row it likes; that suits a pending
// lookup, as a merge leaves the record one pending row.
QCoro::Task<std::optional<SyncV2PendingMutation>> queryOnePendingRow(
    QString where, QList<FieldValue> args, QString order = {})
{
    QCoro::Task<QList<SyncV2PendingMutation>> query
        = queryPendingRows(std::move(where), std::move(args), order + QStringLiteral(" LIMIT 1"));
    const QList<SyncV2PendingMutation> rows = co_await query;
    co_return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

// The record's row in `state`, none when an argument is missing.
QCoro::Task<std::optional<SyncV2PendingMutation>> queryEntityRowInState(
    QString entityId, QString entityType, qint64 userId, QString state)
{
    if (entityId.isEmpty() || entityType.isEmpty() || userId <= 0) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<SyncV2PendingMutation>> query
        = queryOnePendingRow(kByEntityAndState, { userId, entityType, entityId, state });
    co_return co_await query;
}

// Gives the count reported by rawUpdate, which setConflictSnapshot uses to learn whether its row
// existed. The parameters are taken by value because they must outlive the wait for the database.
QCoro::Task<int> runPendingStatement(QString sql, QList<FieldValue> args)
{
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<int> update = db->rawUpdate(std::move(sql), std::move(args));
    co_return co_await update;
}

// Sets the row's state, whatever it was, and stamps updatedAt; nothing for an empty id.
QCoro::Task<void> stampRowState(QString mutationId, QString state)
{
    if (mutationId.isEmpty()) {
        co_return;
    }
    QCoro::Task<int> write = runPendingStatement(
        QStringLiteral("UPDATE SyncV2PendingMutation SET state = ?, updatedAt = ? WHERE mutationId = ?"),
        { std::move(state), Clock::instance().nowMs(), mutationId });
    co_await write;
}

// The ids that are not blank once trimmed, as given.
QList<FieldValue> nonBlankMutationIds(const QStringList &mutationIds)
{
    QList<FieldValue> ids;
    for (const QString &id : mutationIds) {
        if (!id.trimmed().isEmpty()) {
            ids.append(id);
        }
    }
    return ids;
}

// A count of 3 gives "?,?,?". A count of 0 gives an empty text, so callers return early when they
// have no ids.
QString placeholdersFor(qsizetype count)
{
    QString marks;
    marks.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    }
    return marks;
}

// Gives an empty object for empty text, broken JSON and JSON that is no object. Only broken JSON
// is logged: "5" parses once wrapped as "[5]" and stays silent, "{a" fails both ways and is
// logged.
QJsonObject decodePendingObject(const QString &text, const QString &failureLine)
{
    if (text.isEmpty()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // A bare number, text or literal is JSON too, though no object: empty, but no failure.
        QJsonParseError scalarError;
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &scalarError);
        if (scalarError.error != QJsonParseError::NoError) {
            LogUtil::d(failureLine + error.errorString());
        }
        return {};
    }
    return document.isObject() ? document.object() : QJsonObject();
}

// A missing base revision is stored as 0, the same value mergesOf uses.
FieldValue baseRevValue(std::optional<qint64> baseRev)
{
    return baseRev.value_or(0);
}
} // namespace

SyncV2PendingMutationDao &SyncV2PendingMutationDao::instance()
{
    static SyncV2PendingMutationDao dao;
    return dao;
}

namespace {
// One merge, made ready on the caller's thread (id and time taken there).
struct PendingMerge
{
    QString action;
    qint64 baseRev = 0;
    QString entityId;
    QString entityType;
    QString newId;
    QString payloadText;
    qint64 userId = 0;
    // Shared by all merges made in one call. It becomes createdAt and updatedAt of an inserted
    // row, but only updatedAt of a rewritten one.
    qint64 now = 0;
};

const QString kAssignee = QStringLiteral("assignedToUserId");

// The task's assignee as stored now, none when the task is not here.
std::optional<qint64> storedAssignee(SqlConnection &c, const QString &todoId)
{
    // Should several rows share the index id, the one with the lowest id counts, so repeated reads
    // agree.
    const ResultSet task = c.query(
        QStringLiteral("SELECT assignedToUserId FROM Todo WHERE todoIndexId = ? ORDER BY id LIMIT 1"),
        { todoId });
    return task.isEmpty() ? std::nullopt : std::optional(task.at(0, 0).integer());
}

// The assignee that a mutation of the record still waiting to be applied (pending, or in flight)
// carries; none when none carries the key.
std::optional<QJsonValue> waitingAssignee(SqlConnection &c, const PendingMerge &m)
{
    // No order is given, so with several carriers the first row returned wins. Its value matters
    // only when the task itself is not stored, since the stored assignee takes precedence.
    const ResultSet rows
        = c.query(QStringLiteral("SELECT payloadJson FROM SyncV2PendingMutation WHERE userId = ? "
                                 "AND entityType = ? AND entityId = ? AND state IN (?, ?)"),
            { m.userId, m.entityType, m.entityId, kPendingState, kInflightState });
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(rows.at(r, 0).text());
        if (payload.contains(kAssignee)) {
            return payload.value(kAssignee);
        }
    }
    return std::nullopt;
}

// A task's assignment travels with every mutation of the task made after it until one has been
// applied: a merge whose payload lacks the key keeps it when a row it replaces had it, and takes
// it when the assignment is still in flight (its answer may be a refusal that an edit replaces).
// The value is the task's own as stored now (an assignment writes the task before its payload),
// never the one an earlier read brought: a merge built on a read made before an assignment must
// not send the old assignee.
QString payloadKeepingAssignment(SqlConnection &c, const PendingMerge &m)
{
    if (m.entityType != QLatin1String("todo")) {
        return m.payloadText;
    }
    QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(m.payloadText);
    // The waiting rows are searched only when the merge's own payload lacks the key.
    const std::optional<QJsonValue> carried
        = payload.contains(kAssignee) ? std::optional(payload.value(kAssignee)) : waitingAssignee(c, m);
    // With no assignment to carry, the text goes back as it came, not encoded again.
    if (!carried) {
        return m.payloadText;
    }
    const std::optional<qint64> stored = storedAssignee(c, m.entityId);
    // If the payload says 7 but the task now stores 9, then 9 is sent. If the task's row is gone,
    // 7 stays.
    payload.insert(kAssignee, stored ? QJsonValue(*stored) : *carried);
    return pendingJsonText(payload);
}

// Inside the caller's transaction: rewrites the record's pending row or inserts one, then
// deletes any other pending row of the record. Gives the pending row's id, empty for none.
QString mergePendingOn(SqlConnection &c, const PendingMerge &m)
{
    // Only pending rows are looked for. A record whose mutation is in flight, refused or in
    // conflict gets a new pending row beside it, and the older row is not altered.
    const QList<FieldValue> entityArgs { m.userId, m.entityType, m.entityId, kPendingState };
    const ResultSet found = c.query(QStringLiteral("SELECT mutationId FROM SyncV2PendingMutation WHERE ")
            + kByEntityAndState + QStringLiteral(" LIMIT 1"),
        entityArgs);
    QString mutationId;
    if (found.isEmpty()) {
        mutationId = m.newId;
        c.execute(QStringLiteral("INSERT OR REPLACE INTO SyncV2PendingMutation (mutationId, userId, "
                                 "entityType, entityId, action, baseRev, payloadJson, state, createdAt, "
                                 "updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { mutationId, m.userId, m.entityType, m.entityId, m.action, m.baseRev,
                payloadKeepingAssignment(c, m), kPendingState, m.now, m.now });
    } else {
        // The row keeps its id and createdAt, so several edits before an upload end as one
        // mutation with the latest action, base revision and payload.
        mutationId = found.at(0, 0).text();
        // An empty id gives no usable key for the update, and going on would still delete the
        // record's other pending rows, so nothing is written.
        if (mutationId.isEmpty()) {
            return QString();
        }
        // The payload is worked out while the arguments are built, before the update runs, so the
        // old payload can still be searched for an assignee.
        c.execute(QStringLiteral("UPDATE SyncV2PendingMutation SET action = ?, baseRev = ?, "
                                 "payloadJson = ?, state = ?, updatedAt = ? WHERE mutationId = ? AND "
                                 "state = ?"),
            { m.action, m.baseRev, payloadKeepingAssignment(c, m), kPendingState, m.now, mutationId,
                kPendingState });
    }
    // This must come after the payload has been worked out, since a row deleted here may be the
    // one carrying the assignment. The state condition spares the record's rows in other states.
    c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE ") + kByEntityAndState
            + QStringLiteral(" AND mutationId != ?"),
        { m.userId, m.entityType, m.entityId, kPendingState, mutationId });
    return mutationId;
}

// Read, write and delete of the other pending rows in one transaction: no other write of the
// store (an intent, the upload marking rows in flight) can come between them, so two merges
// never delete each other's row and no field of the pending payload is lost between them.
QStringList mergePendingInTransaction(SqlConnection &c, const QList<PendingMerge> &merges)
{
    return c.immediateTransaction([&] {
        QStringList ids;
        ids.reserve(merges.size());
        for (const PendingMerge &m : merges) {
            // Ids are added in the order of the merges, an empty one included, so position i in
            // the result belongs to intent i.
            ids.append(mergePendingOn(c, m));
        }
        return ids;
    });
}

QList<PendingMerge> mergesOf(const QList<SyncV2PendingMutationDao::Intent> &intents)
{
    QList<PendingMerge> merges;
    merges.reserve(intents.size());
    // The ids and the time are taken here, on the clock's thread; an id is used only when its
    // record has no pending row yet.
    const qint64 now = Clock::instance().nowMs();
    SyncV2PendingMutationDao &dao = SyncV2PendingMutationDao::instance();
    for (const SyncV2PendingMutationDao::Intent &i : intents) {
        merges.append(PendingMerge { i.action, i.baseRev.value_or(0), i.entityId, i.entityType,
            dao.buildNextMutationId(i.deviceId, i.entityId, i.entityType, i.userId), pendingJsonText(i.payload),
            i.userId, now });
    }
    return merges;
}
} // namespace

// The checked way to make an intent: user id above 0 and no empty action, device id, entity type
// or entity id. These are also what buildNextMutationId needs to give an id. The payload may be
// empty and the base revision missing.
std::optional<SyncV2PendingMutationDao::Intent> SyncV2PendingMutationDao::Intent::make(QString action,
    std::optional<qint64> baseRev, QString deviceId, QString entityId, QString entityType,
    QJsonObject payload, qint64 userId)
{
    if (userId <= 0 || entityType.isEmpty() || entityId.isEmpty() || action.isEmpty() || deviceId.isEmpty()) {
        return std::nullopt;
    }
    return Intent { std::move(action), baseRev, std::move(deviceId), std::move(entityId),
        std::move(entityType), std::move(payload), userId };
}

// Runs the list version with a single intent. An incomplete intent gives an empty id and no write.
QCoro::Task<QString> SyncV2PendingMutationDao::upsertOrMergeLatestPendingIntent(QString action,
    std::optional<qint64> baseRev, QString deviceId, QString entityId, QString entityType,
    QJsonObject payload, qint64 userId)
{
    std::optional<Intent> intent = Intent::make(std::move(action), baseRev, std::move(deviceId),
        std::move(entityId), std::move(entityType), std::move(payload), userId);
    if (!intent) {
        co_return QString();
    }
    QList<Intent> one;
    one.append(std::move(*intent));
    QCoro::Task<QStringList> merging = upsertOrMergeLatestPendingIntents(std::move(one));
    const QStringList ids = co_await merging;
    // value(0) gives an empty text for an empty list, where first() would not allow one.
    co_return ids.value(0);
}

// Ids and time are fixed before the first wait, and the job owns its merges, so nothing in it
// refers back to the caller's data.
QCoro::Task<QStringList> SyncV2PendingMutationDao::upsertOrMergeLatestPendingIntents(QList<Intent> intents)
{
    QList<PendingMerge> merges = mergesOf(intents);
    if (merges.isEmpty()) {
        co_return QStringList {};
    }
    std::function<QStringList(SqlConnection &)> merge
        = [merges = std::move(merges)](SqlConnection &c) { return mergePendingInTransaction(c, merges); };
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<QStringList> run = db->run(std::move(merge));
    co_return co_await run;
}

// Puts a data change and its mutation into one transaction, so neither is stored without the
// other. The merge runs after the write, so for a task it reads the assignee just written. When
// runOn gives 0, nothing is queued and the id is empty.
QCoro::Task<QString> SyncV2PendingMutationDao::writeAndMergePendingIntent(Batch write, Intent intent)
{
    QList<PendingMerge> merges = mergesOf({ std::move(intent) });
    std::function<QString(SqlConnection &)> job
        = [write = std::move(write), merge = merges.value(0)](SqlConnection &c) {
              return c.immediateTransaction(
                  [&] { return write.runOn(c) > 0 ? mergePendingOn(c, merge) : QString(); });
          };
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<QString> run = db->run(std::move(job));
    co_return co_await run;
}

namespace {
// Inside the caller's transaction: marks the rows in flight in the order given and reads them
// back as stored, except rows whose record no longer exists in `recordTable`: a record never
// sent can be removed here after its mutation was made, and the server must not create it
// then. Those rows are deleted, never sent. Ids without a row are passed over.
SyncV2PendingMutationDao::MarkedChunk markInFlightOn(SqlConnection &c, const QStringList &mutationIds,
    const QString &recordTable, const QByteArray &idField, qint64 now)
{
    SyncV2PendingMutationDao::MarkedChunk out;
    // SQLite can bind values but not table or column names, so these two go into the text itself
    // and must be plain identifiers.
    const QString exists = QStringLiteral("SELECT 1 FROM %1 r WHERE r.%2 = ? LIMIT 1")
                               .arg(recordTable, QString::fromLatin1(idField));
    for (const QString &id : mutationIds) {
        const ResultSet stored = c.query(kSelectPending + QStringLiteral("mutationId = ?"), { id });
        // An id may have lost its row since the caller collected it; it then appears in neither
        // list of the result.
        if (stored.isEmpty()) {
            continue;
        }
        SyncV2PendingMutation row = SyncV2PendingMutationDao::rowAt(stored, 0);
        if (c.query(exists, { row.entityId }).isEmpty()) {
            c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE mutationId = ?"), { id });
            out.orphans.append(id);
            continue;
        }
        // The row's former state is not tested, so the caller must pass only ids that are meant to
        // be sent now.
        c.execute(
            QStringLiteral("UPDATE SyncV2PendingMutation SET state = ?, updatedAt = ? WHERE mutationId = ?"),
            { kInflightState, now, id });
        // The copy already read is brought in line with the update, which saves a second read.
        row.state = kInflightState;
        row.updatedAt = now;
        out.inFlight.append(std::move(row));
    }
    return out;
}
} // namespace

// Merging and marking share one transaction, so no edit can slip in between and the returned rows
// match what is stored, including an assignee added by the merge. An edit made later finds no
// pending row and starts a new one.
QCoro::Task<SyncV2PendingMutationDao::MarkedChunk> SyncV2PendingMutationDao::mergeAndMarkInFlight(
    QList<Intent> intents, QString recordTable, QByteArray idField)
{
    QList<PendingMerge> merges = mergesOf(intents);
    if (merges.isEmpty()) {
        co_return MarkedChunk {};
    }
    const qint64 now = Clock::instance().nowMs();
    std::function<MarkedChunk(SqlConnection &)> job
        = [merges = std::move(merges), recordTable, idField, now](SqlConnection &c) {
              return c.immediateTransaction([&] {
                  QStringList ids;
                  for (const PendingMerge &m : merges) {
                      // An empty id means the merge gave no row, so there is nothing to mark.
                      if (const QString id = mergePendingOn(c, m); !id.isEmpty()) {
                          ids.append(id);
                      }
                  }
                  return markInFlightOn(c, ids, recordTable, idField, now);
              });
          };
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<MarkedChunk> run = db->run(std::move(job));
    co_return co_await run;
}

// The same marking for rows that are already queued, without a merge first. All rows of one call
// get the same updatedAt.
QCoro::Task<SyncV2PendingMutationDao::MarkedChunk> SyncV2PendingMutationDao::markInFlight(
    QStringList mutationIds, QString recordTable, QByteArray idField)
{
    if (mutationIds.isEmpty()) {
        co_return MarkedChunk {};
    }
    const qint64 now = Clock::instance().nowMs();
    std::function<MarkedChunk(SqlConnection &)> job
        = [mutationIds = std::move(mutationIds), recordTable, idField, now](SqlConnection &c) {
              return c.immediateTransaction(
                  [&] { return markInFlightOn(c, mutationIds, recordTable, idField, now); });
          };
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<MarkedChunk> run = db->run(std::move(job));
    co_return co_await run;
}

// Writes a pending row under an id chosen by the caller, with createdAt starting anew. Unlike the
// merge, it neither removes the record's other pending rows nor carries an assignee over.
QCoro::Task<void> SyncV2PendingMutationDao::upsertPending(QString action, std::optional<qint64> baseRev,
    QString entityId, QString entityType, QString mutationId, QJsonObject payload, qint64 userId)
{
    if (mutationId.isEmpty() || userId <= 0 || entityType.isEmpty() || entityId.isEmpty()) {
        co_return;
    }
    const qint64 now = Clock::instance().nowMs();
    QCoro::Task<int> write = runPendingStatement(
        QStringLiteral(
            "INSERT OR REPLACE INTO SyncV2PendingMutation (mutationId, userId, entityType, entityId, "
            "action, baseRev, payloadJson, state, createdAt, updatedAt) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { mutationId, userId, entityType, entityId, action, baseRevValue(baseRev), pendingJsonText(payload),
            kPendingState, now, now });
    co_await write;
}

QString SyncV2PendingMutationDao::buildNextMutationId(
    QString deviceId, QString entityId, QString entityType, qint64 userId)
{
    if (deviceId.isEmpty() || entityId.isEmpty() || entityType.isEmpty() || userId <= 0) {
        return {};
    }
    // The upper bound is exclusive, so results run from 0 to 2147483647; the sum needs 64 bits.
    // The number tells apart ids built for one record in the same millisecond.
    const qint64 random = QRandomGenerator::global()->bounded(qint64(2147483647) + 1);
    return QStringList { deviceId, QString::number(userId), entityType, entityId,
        QString::number(Clock::instance().nowMs()), QString::number(random) }
        .join(QLatin1Char(':'));
}

// Passes the inner task on without being a coroutine itself. The texts are moved into that task's
// own parameters, so they live as long as it does.
QCoro::Task<std::optional<SyncV2PendingMutation>> SyncV2PendingMutationDao::queryPendingByEntity(
    QString entityId, QString entityType, qint64 userId)
{
    return queryEntityRowInState(std::move(entityId), std::move(entityType), userId, kPendingState);
}

// There is no state filter, so conflict, refused and server-held rows count too. Of two rows
// updated in the same millisecond, either may be given.
QCoro::Task<std::optional<SyncV2PendingMutation>> SyncV2PendingMutationDao::queryLatestByEntityAnyState(
    QString entityId, QString entityType, qint64 userId)
{
    if (entityId.isEmpty() || entityType.isEmpty() || userId <= 0) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<SyncV2PendingMutation>> query
        = queryOnePendingRow(QStringLiteral("userId = ? AND entityType = ? AND entityId = ?"),
            { userId, entityType, entityId }, QStringLiteral(" ORDER BY updatedAt DESC"));
    co_return co_await query;
}

QCoro::Task<QList<SyncV2PendingMutation>> SyncV2PendingMutationDao::queryConflicts(qint64 userId)
{
    if (userId <= 0) {
        co_return {};
    }
    // The mutation id breaks ties between rows created in the same millisecond, so the list keeps
    // a steady order.
    QCoro::Task<QList<SyncV2PendingMutation>> query
        = queryPendingRows(QStringLiteral("userId = ? AND state = ?"), { userId, kConflictState },
            QStringLiteral(" ORDER BY createdAt ASC, mutationId ASC"));
    co_return co_await query;
}

QCoro::Task<QList<SyncV2PendingMutation>> SyncV2PendingMutationDao::queryConflictsWithoutSnapshot(
    qint64 userId)
{
    if (userId < 1) {
        co_return {};
    }
    // A snapshot counts as missing when the column holds exactly "{}". setConflictSnapshot refuses
    // an empty object, so a row it has filled does not match.
    QCoro::Task<QList<SyncV2PendingMutation>> query
        = queryPendingRows(QStringLiteral("userId = ? AND state = ? AND serverSnapshotJson = ?"),
            { userId, kConflictState, QStringLiteral("{}") }, QStringLiteral(" ORDER BY createdAt ASC"));
    co_return co_await query;
}

QCoro::Task<bool> SyncV2PendingMutationDao::hasConflictForEntity(
    QString entityId, QString entityType, qint64 userId)
{
    if (entityId.isEmpty() || entityType.isEmpty() || userId <= 0) {
        co_return false;
    }
    // Reads just one id, as only the existence of a row matters, not its payload.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> query
        = db->rawQuery(QStringLiteral("SELECT mutationId FROM SyncV2PendingMutation WHERE ")
                + kByEntityAndState + QStringLiteral(" LIMIT 1"),
            { userId, entityType, entityId, kConflictState });
    const ResultSet rows = co_await query;
    co_return !rows.isEmpty();
}

// The state set is "inflight", whatever state the rows had. Unlike markInFlight, it does not look
// whether the records still exist.
QCoro::Task<void> SyncV2PendingMutationDao::setStateByMutationIds(QStringList mutationIds)
{
    QList<FieldValue> ids = nonBlankMutationIds(mutationIds);
    if (ids.isEmpty()) {
        co_return;
    }
    const QString sql
        = QStringLiteral("UPDATE SyncV2PendingMutation SET state = ?, updatedAt = ? WHERE mutationId IN (")
        + placeholdersFor(ids.size()) + QLatin1Char(')');
    // The state and time come first, then the ids, matching the order of the placeholders; two ids
    // give "IN (?,?)".
    QCoro::Task<int> write
        = runPendingStatement(sql, QList<FieldValue> { kInflightState, Clock::instance().nowMs() } + ids);
    co_await write;
}

// Only rows still in flight go back, so one that has become a conflict or refused in the meantime
// keeps that state. updatedAt stays as it was. If an edit was queued during the upload, the record
// then has two pending rows until its next merge leaves one.
QCoro::Task<void> SyncV2PendingMutationDao::rollbackInflightToPendingByMutationIds(QStringList mutationIds)
{
    QList<FieldValue> ids = nonBlankMutationIds(mutationIds);
    if (ids.isEmpty()) {
        co_return;
    }
    const QString sql
        = QStringLiteral("UPDATE SyncV2PendingMutation SET state = ? WHERE state = ? AND mutationId IN (")
        + placeholdersFor(ids.size()) + QLatin1Char(')');
    QCoro::Task<int> write
        = runPendingStatement(sql, QList<FieldValue> { kPendingState, kInflightState } + ids);
    co_await write;
}

// The same guarded step for a single id.
QCoro::Task<void> SyncV2PendingMutationDao::rollbackInflightToPending(QString mutationId)
{
    if (mutationId.isEmpty()) {
        co_return;
    }
    QCoro::Task<int> write = runPendingStatement(
        QStringLiteral("UPDATE SyncV2PendingMutation SET state = ? WHERE mutationId = ? AND state = ?"),
        { kPendingState, mutationId, kInflightState });
    co_await write;
}

// Sets the row back to "pending" from whatever state it had; rollbackInflightToPending is the
// variant that acts only on rows in flight.
QCoro::Task<void> SyncV2PendingMutationDao::setState(QString mutationId)
{
    QCoro::Task<void> write = stampRowState(std::move(mutationId), kPendingState);
    co_await write;
}

// Replaces the whole payload rather than merging into it, and makes the row pending again. Action
// and base revision stay, so they must still suit the new payload.
QCoro::Task<void> SyncV2PendingMutationDao::updatePayloadAndState(QString mutationId, QJsonObject payload)
{
    if (mutationId.isEmpty()) {
        co_return;
    }
    QCoro::Task<int> write
        = runPendingStatement(QStringLiteral("UPDATE SyncV2PendingMutation SET payloadJson = ?, state = ?, "
                                             "updatedAt = ? WHERE mutationId = ?"),
            { pendingJsonText(payload), kPendingState, Clock::instance().nowMs(), mutationId });
    co_await write;
}

// The row stays in the table, but pending lookups no longer find it, so the record's next edit
// gets a row and id of its own.
QCoro::Task<void> SyncV2PendingMutationDao::setRefused(QString mutationId)
{
    QCoro::Task<void> write = stampRowState(std::move(mutationId), kRefusedState);
    co_await write;
}

QCoro::Task<void> SyncV2PendingMutationDao::setConflictSnapshot(
    QString entityId, QString entityType, QString mutationId, QJsonObject snapshot, qint64 userId)
{
    // An empty snapshot is turned away because it would be stored as "{}", which
    // queryConflictsWithoutSnapshot reads as no snapshot.
    if (entityId.isEmpty() || entityType.isEmpty() || mutationId.isEmpty() || userId <= 0
        || snapshot.isEmpty()) {
        co_return;
    }
    const qint64 now = Clock::instance().nowMs();
    const QString snapshotText = pendingJsonText(snapshot);
    QCoro::Task<int> update = runPendingStatement(
        QStringLiteral("UPDATE SyncV2PendingMutation SET state = ?, serverSnapshotJson = ?, updatedAt = ? "
                       "WHERE mutationId = ?"),
        { kConflictState, snapshotText, now, mutationId });
    // A positive count means the row existed; its action, base revision and payload are kept
    // beside the snapshot.
    if (co_await update > 0) {
        co_return;
    }
    // With no row to update, one is made to hold the conflict: an empty action, base revision 0
    // and payload "{}", so its only real content is the snapshot.
    QCoro::Task<int> insert = runPendingStatement(
        QStringLiteral(
            "INSERT OR REPLACE INTO SyncV2PendingMutation (mutationId, userId, entityType, entityId, "
            "action, baseRev, payloadJson, serverSnapshotJson, state, createdAt, updatedAt) "
            "VALUES (?, ?, ?, ?, '', 0, '{}', ?, ?, ?, ?)"),
        { mutationId, userId, entityType, entityId, snapshotText, kConflictState, now, now });
    co_await insert;
}

QCoro::Task<void> SyncV2PendingMutationDao::deleteByMutationId(QString mutationId)
{
    if (mutationId.isEmpty()) {
        co_return;
    }
    QCoro::Task<int> write = runPendingStatement(
        QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE mutationId = ?"), { mutationId });
    co_await write;
}

// Writes the task's current assignee into a stored payload and leaves the other keys, the state
// and updatedAt alone. Nothing changes if the task or the mutation is gone. The entity type is not
// tested, so the id must be that of a task's mutation.
void SyncV2PendingMutationDao::carryAssigneeOn(
    SqlConnection &c, const QString &mutationId, const QString &todoId)
{
    const std::optional<qint64> assignee = storedAssignee(c, todoId);
    const ResultSet row = c.query(
        QStringLiteral("SELECT payloadJson FROM SyncV2PendingMutation WHERE mutationId = ?"), { mutationId });
    if (!assignee || row.isEmpty()) {
        return;
    }
    QJsonObject payload = safeDecodePayloadJson(row.at(0, 0).text());
    payload.insert(kAssignee, *assignee);
    c.execute(QStringLiteral("UPDATE SyncV2PendingMutation SET payloadJson = ? WHERE mutationId = ?"),
        { pendingJsonText(payload), mutationId });
}

// Sets or removes the marker row for a record in the server-held state. The marker has a state of
// its own, so pending and conflict queries pass it over.
void SyncV2PendingMutationDao::setServerHeldOn(
    SqlConnection &c, const QString &entityType, const QString &entityId, qint64 userId, bool held)
{
    if (!held) {
        c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND "
                                 "entityId = ? AND state = ?"),
            { userId, entityType, entityId, SyncRecordRules::kServerHeld });
        return;
    }
    const qint64 now = Clock::instance().nowMs();
    c.execute(QStringLiteral(
                  "INSERT OR IGNORE INTO SyncV2PendingMutation (mutationId, userId, entityType, entityId, "
                  "action, baseRev, payloadJson, state, createdAt, updatedAt) VALUES (?, ?, ?, ?, '', 0, "
                  "'{}', ?, ?, ?)"),
        { QStringLiteral("held:%1:%2:%3").arg(userId).arg(entityType, entityId), userId, entityType, entityId,
            SyncRecordRules::kServerHeld, now, now });
}

// Gives the ids as a set, so a caller can test many records after a single query.
QSet<QString> SyncV2PendingMutationDao::serverHeldOn(SqlConnection &c, const QString &entityType, qint64 userId)
{
    const ResultSet rows = c.query(QStringLiteral("SELECT entityId FROM SyncV2PendingMutation WHERE userId = ? "
                                                  "AND entityType = ? AND state = ?"),
        { userId, entityType, SyncRecordRules::kServerHeld });
    QSet<QString> ids;
    for (int r = 0; r < rows.rowCount(); ++r) {
        ids.insert(rows.at(r, 0).text());
    }
    return ids;
}

// Removes the user's rows in every state, conflicts and server-held markers included. Other users'
// rows stay.
QCoro::Task<void> SyncV2PendingMutationDao::deleteAllByUserId(qint64 userId)
{
    if (userId <= 0) {
        co_return;
    }
    QCoro::Task<int> write = runPendingStatement(
        QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ?"), { userId });
    co_await write;
}

QJsonObject SyncV2PendingMutationDao::safeDecodePayloadJson(QString text)
{
    return decodePendingObject(text, QStringLiteral("SyncV2PendingMutationDao decode payload failed: "));
}

// Follows the same rules as the payload version; only the logged line differs.
QJsonObject SyncV2PendingMutationDao::safeDecodeServerSnapshotJson(QString text)
{
    return decodePendingObject(
        text, QStringLiteral("SyncV2PendingMutationDao decode serverSnapshot failed: "));
}

// Looks columns up by name, so their order in the query is free, but the query should select all
// of kPendingColumns. The caller keeps r within the row count.
SyncV2PendingMutation SyncV2PendingMutationDao::rowAt(const ResultSet &rows, int r)
{
    SyncV2PendingMutation row;
    row.mutationId = rows.value(r, "mutationId").text();
    row.userId = rows.value(r, "userId").integer();
    row.entityType = rows.value(r, "entityType").text();
    row.entityId = rows.value(r, "entityId").text();
    row.action = rows.value(r, "action").text();
    row.baseRev = rows.value(r, "baseRev").integer();
    row.payloadJson = rows.value(r, "payloadJson").text();
    row.serverSnapshotJson = rows.value(r, "serverSnapshotJson").text();
    row.state = rows.value(r, "state").text();
    row.createdAt = rows.value(r, "createdAt").integer();
    row.updatedAt = rows.value(r, "updatedAt").integer();
    return row;
}

} // namespace tarnwick
