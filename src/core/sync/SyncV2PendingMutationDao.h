#pragma once

#include "core/db/Batch.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

class SqlConnection;

class ResultSet;

// One row of table SyncV2PendingMutation.
struct SyncV2PendingMutation
{
    QString mutationId;
    qint64 userId = -1;
    QString entityType;
    QString entityId;
    // "upsert" or "delete"; empty only in a conflict row made without a mutation of its own.
    QString action;
    // The server revision the change is based on; 0 when the record has none yet.
    qint64 baseRev = 0;
    QString payloadJson = QStringLiteral("{}");
    // The server's version of the record that came back with a conflict; "{}" while there is none.
    QString serverSnapshotJson = QStringLiteral("{}");
    // "pending", "inflight", "conflict", "refused" (a change the server refused until the user acts
    // on it) or "given_up" (a refused change the user gave up, which yields to the server's row when
    // that is downloaded). Both keep the payload as sent, and the upload passes the record over
    // until it is edited again. A row in state "server_held" is no change at all: it marks a record
    // the server holds although this device keeps no revision of it (SyncRecordRules::kServerHeld).
    QString state = QStringLiteral("pending");
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    bool operator==(const SyncV2PendingMutation &) const = default;
};

// The queue behind the upload: local changes of the signed-in user that still have to reach the
// server, at most one pending row per record (user, entity type, entity id), beside which a
// record may have one row in flight and conflict rows that keep the server's version.
//
// Missing arguments (an empty text, a user id of 0 or less) never reach the database: each
// operation then gives its empty result or does nothing. Database errors reach the caller.
class SyncV2PendingMutationDao
{
public:
    static SyncV2PendingMutationDao &instance();

    // Merges the record's current state into its one pending row, in one transaction: rewrites
    // the pending row in place (keeping its id, createdAt and snapshot; action, base revision and
    // payload replaced whole) or makes a new one, then deletes any other pending row of the
    // record. An in-flight row of the record is never touched. Gives the pending row's mutation
    // id, or an empty text when nothing was written.
    QCoro::Task<QString> upsertOrMergeLatestPendingIntent(QString action, std::optional<qint64> baseRev,
        QString deviceId, QString entityId, QString entityType, QJsonObject payload, qint64 userId);
    // One record's intent for the batched merge; none when an argument is missing.
    struct Intent
    {
        QString action;
        std::optional<qint64> baseRev;
        QString deviceId;
        QString entityId;
        QString entityType;
        QJsonObject payload;
        qint64 userId = 0;
        static std::optional<Intent> make(QString action, std::optional<qint64> baseRev, QString deviceId,
            QString entityId, QString entityType, QJsonObject payload, qint64 userId);
    };
    // A record's own write (the statements of `write`) and the merge of its intent, in one
    // transaction: both are stored or neither. The merge is made only when the write changed a
    // row; gives the pending row's mutation id, or an empty text when nothing was merged.
    QCoro::Task<QString> writeAndMergePendingIntent(Batch write, Intent intent);
    // What the upload sends of one chunk, and what it let go.
    struct MarkedChunk
    {
        // The chunk's rows as stored and now in flight, in the order of the intents.
        QList<SyncV2PendingMutation> inFlight;
        // Mutations whose record (in `recordTable`) is gone: deleted, never sent.
        QStringList orphans;
    };
    // The upload's merge of one chunk: merges the intents, marks their rows in flight and reads
    // them back, all in one transaction, so no other write of the store (an intent, an
    // assignment) can land between the merge and the mark and be sent as something else than
    // what is stored. Rows whose record no longer exists in `recordTable` (its text id column
    // `idField`, constants of the record type) are deleted instead of being sent.
    QCoro::Task<MarkedChunk> mergeAndMarkInFlight(QList<Intent> intents, QString recordTable, QByteArray idField);
    // The marking of that merge alone, for mutations sent before and not answered: marks them in
    // flight (again) and reads them back in one transaction, by the same rule.
    QCoro::Task<MarkedChunk> markInFlight(QStringList mutationIds, QString recordTable, QByteArray idField);
    QCoro::Task<void> upsertPending(QString action, std::optional<qint64> baseRev, QString entityId,
        QString entityType, QString mutationId, QJsonObject payload, qint64 userId);
    // "deviceId:userId:entityType:entityId:createdAtMs:random", or empty when a part is missing.
    QString buildNextMutationId(QString deviceId, QString entityId, QString entityType, qint64 userId);

    QCoro::Task<std::optional<SyncV2PendingMutation>> queryPendingByEntity(
        QString entityId, QString entityType, qint64 userId);
    QCoro::Task<std::optional<SyncV2PendingMutation>> queryLatestByEntityAnyState(
        QString entityId, QString entityType, qint64 userId);
    // Every conflict row of the user, oldest first.
    QCoro::Task<QList<SyncV2PendingMutation>> queryConflicts(qint64 userId);
    QCoro::Task<QList<SyncV2PendingMutation>> queryConflictsWithoutSnapshot(qint64 userId);
    QCoro::Task<bool> hasConflictForEntity(QString entityId, QString entityType, qint64 userId);

    // Marks the ids in flight (one statement; blank ids dropped, none left runs nothing).
    QCoro::Task<void> setStateByMutationIds(QStringList mutationIds);
    // Puts back to pending those of the ids still in flight.
    QCoro::Task<void> rollbackInflightToPendingByMutationIds(QStringList mutationIds);
    QCoro::Task<void> rollbackInflightToPending(QString mutationId);
    // Sets the row pending whatever its state.
    QCoro::Task<void> setState(QString mutationId);
    QCoro::Task<void> updatePayloadAndState(QString mutationId, QJsonObject payload);
    // Keeps the row as the record's refused change ("refused"), whatever its state.
    QCoro::Task<void> setRefused(QString mutationId);
    // Turns the row into a conflict row keeping `snapshot`, inserting one when the id has no row;
    // nothing when the snapshot is empty.
    QCoro::Task<void> setConflictSnapshot(
        QString entityId, QString entityType, QString mutationId, QJsonObject snapshot, qint64 userId);

    QCoro::Task<void> deleteByMutationId(QString mutationId);
    QCoro::Task<void> deleteAllByUserId(qint64 userId);

    // The mark that the server holds a record although this device keeps no revision of it
    // (SyncRecordRules::kServerHeld), the one writer of it: set (`held`) with a write that stores
    // such a record (a conflict answered without the server's copy, a change applied or a version
    // taken without a revision, a refusal that came with the server's copy, a download meeting a
    // record it leaves unsent), dropped with a write that gives the record a revision again or
    // removes it. Runs on the worker, in the caller's transaction.
    static void setServerHeldOn(
        SqlConnection &c, const QString &entityType, const QString &entityId, qint64 userId, bool held);
    // Gives the task's row `mutationId` the assignee ("assignedToUserId") as the task holds it now:
    // a mutation that carried an assignment leaves in favour of that row, and the assignment goes
    // with the row instead. Nothing when the row or the task is not here. Runs on the worker, in
    // the caller's transaction.
    static void carryAssigneeOn(SqlConnection &c, const QString &mutationId, const QString &todoId);
    // The ids of `entityType`'s records of the user that carry the mark. Runs on the worker.
    static QSet<QString> serverHeldOn(SqlConnection &c, const QString &entityType, qint64 userId);

    // Never fail: text that is not a JSON object gives an empty object.
    static QJsonObject safeDecodePayloadJson(QString text);
    static QJsonObject safeDecodeServerSnapshotJson(QString text);
    // Row `r` of a result set selected with every column of the table.
    static SyncV2PendingMutation rowAt(const ResultSet &rows, int r);

private:
    SyncV2PendingMutationDao() = default;
    // The merge of upsertOrMergeLatestPendingIntent for several records in one transaction; gives
    // their ids in order (an empty text where nothing was written).
    QCoro::Task<QStringList> upsertOrMergeLatestPendingIntents(QList<Intent> intents);
};

} // namespace tarnwick
