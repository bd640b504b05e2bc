#pragma once

// What the files of the upload engine share, and nothing outside them uses (tests aside):
//   SyncUploadEngine.cpp   the run of one record type and its chunks, the payloads, the warnings
//   SyncUploadOrder.cpp    the order records and resent mutations go in (parents first)
//   SyncUploadReplies.cpp  reading a reply's results and checking them against the request
//   SyncUploadSettle.cpp   settling applied and conflicting answers (the table of applied answers)
//   SyncUploadRefusals.cpp settling refusals: the user's answer, partial resends, the back-off
//   SyncUploadStore.cpp    the SQL of records and of pending rows the store's interface does not list

#include "core/db/ResultSet.h"
#include "core/model/FieldMap.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncServerVersion.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tarnwick {
class SqlConnection;
}

namespace tarnwick::syncupload {

inline const QString kInflight = QStringLiteral("inflight");
inline const QString kRefused = QStringLiteral("refused");
inline const QString kUpsert = QStringLiteral("upsert");
inline const QString kDelete = QStringLiteral("delete");

// A result whose fields have the wrong JSON types: it is logged and skipped, the others of the
// reply are still taken.
class SyncResultShapeError : public std::runtime_error
{
public:
    explicit SyncResultShapeError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

struct MutationResult
{
    QString mutationId;
    QString status;
    qint64 appliedRev = 0;
    std::optional<QJsonObject> client;
    std::optional<QJsonObject> server;
    qint64 errorCode = 0;
    QString errorMessage;
    QJsonObject raw;
};

// --- records as their map form ---
struct SyncRecord
{
    FieldMap map;
    // The drop rule of its type holds: settled here, never sent.
    bool dropped = false;
    // A parent of an earlier type has not reached the server; its parent of the same type has
    // not, and must go before it.
    bool waitsForParent = false;
    bool parentUnsent = false;
    // The row's edit stamp as read, so that a write can tell a local edit made since.
    qint64 readSyncTime = 0;
    qint64 readVersion = 0;

    qint64 integer(QByteArrayView key) const { return map.value(key).integer(); }
    QString text(QByteArrayView key) const { return map.value(key).text(); }
    void set(QByteArrayView key, FieldValue value) { map.insert(key, std::move(value)); }
};

// --- what a result does ---
struct ResultScope
{
    const SyncEntityDesc &desc;
    SyncUploadEngine::Run *run;
    MutationResult result;
    SyncV2PendingMutation row;
    SyncRecord record;
};

// A result checked against the request: which mutation it answers and what it says.
struct CheckedResult
{
    enum class Kind { Ignored, Unhandled, Applied, Conflict, Error };
    Kind kind = Kind::Ignored;
    MutationResult result;
    SyncV2PendingMutation row;
};

// --- the settlement of an applied answer, as a table ---
// What the server said: applied now, a duplicate (the answer to an earlier delivery of the same
// mutation id), or a duplicate whose first delivery was an upsert (its snapshot says so).
enum class AppliedAnswer { Applied, Duplicate, DuplicateOfUpsert };
// The record here when the answer is taken: live (changed or not), deleted and not yet confirmed
// (-1), or a deletion an earlier answer confirmed (-2).
enum class RecordHere { Live, Deleted, Confirmed };
// What becomes of the record: its deletion confirmed (a tombstone for types that keep one, removed
// otherwise); in step with the server (the answer's snapshot written); kept as it is (its change
// is not what the server took); kept and its confirmed deletion undone (sent again).
enum class AppliedRecord { Confirmed, InStep, Kept, Unconfirmed };
// The pending row is deleted with the settlement, always; whether another upload run is asked
// for at once (the record's change goes up under a new mutation id).
enum class AppliedPending { Deleted, DeletedUploadAgain };

// What an applied result says, as the table reads it.
AppliedAnswer appliedAnswerOf(const MutationResult &result);
// Whether the settlement of this applied result asks for a full download (the table's column).
bool appliedAnswerAsksDownload(const MutationResult &result);

// An applied mutation, settled: the record as it is to be stored (or removed) and the pending
// row that goes with it.
struct AppliedSettle
{
    SyncRecord record;
    bool remove = false;
    QString mutationId;
    QString entityId;
};

enum class ChunkEnd { Taken, Failed, Aborted };

// --- shared between the files of the engine ---
QString logHead(const SyncEntityDesc &desc);
// The fields of one result as the handlers read them; throws SyncResultShapeError.
MutationResult readResult(const QJsonObject &object);
QString resultText(const QJsonObject &object, const QString &key);
std::optional<qint64> snapshotInteger(const QJsonObject &snapshot, const QString &key);
QString compactJson(const QJsonObject &object);
void logResultsSummary(const SyncEntityDesc &desc, const QList<QJsonObject> &results);
CheckedResult checkResult(
    const SyncEntityDesc &desc, const QJsonObject &object, const QHash<QString, SyncV2PendingMutation> &sent);

// The upload flags of a record under the alias r, as columns: syncDropped (its type's drop rule
// holds), syncWaits (a parent of an earlier type is still to reach the server), syncParentUnsent
// (its parent of its own type is).
QString uploadFlagColumns(const SyncEntityDesc &desc);
QString recordColumns(const SyncEntityDesc &desc);
QCoro::Task<ResultSet> syncQuery(QString sql, QList<FieldValue> args);
QList<SyncRecord> decodeRecords(const SyncEntityDesc &desc, const ResultSet &rows);
QCoro::Task<std::optional<SyncRecord>> loadRecord(const SyncEntityDesc &desc, QString id);
QCoro::Task<QHash<QString, SyncRecord>> loadRecords(const SyncEntityDesc &desc, QStringList ids);
void logKeptEdit(const SyncEntityDesc &desc, const SyncRecord &record);
QCoro::Task<void> writeRecord(const SyncEntityDesc &desc, SyncRecord record);
QCoro::Task<QList<SyncV2PendingMutation>> rowsInState(qint64 userId, QString entityType, QString state);
QCoro::Task<QList<SyncV2PendingMutation>> inflightRows(qint64 userId, QString entityType);
QCoro::Task<void> dropRowsNeverSent(const SyncEntityDesc &desc, qint64 userId);
QCoro::Task<void> commitApplied(const SyncEntityDesc &desc, qint64 userId, QList<AppliedSettle> settles);
QCoro::Task<void> dropPendingWhileAsRead(const SyncEntityDesc &desc, SyncRecord record, qint64 userId);
QCoro::Task<void> settleDropped(const SyncEntityDesc &desc, SyncRecord record, qint64 userId);
QCoro::Task<void> markGivenUp(QString mutationId);
QCoro::Task<void> resetWithoutRevision(
    const SyncEntityDesc &desc, SyncRecord record, QString mutationId, qint64 userId);
// What a put-back did: the taking's outcome, and where the record was filed instead of a list that
// is gone here.
struct PutBack
{
    SyncServerVersion::Outcome outcome = SyncServerVersion::Outcome::Written;
    std::optional<SyncServerVersion::Refiled> refiled;
};
QCoro::Task<PutBack> putBackAndResend(const SyncEntityDesc &desc, SyncRecord record, FieldMap fields,
    QString mutationId, QJsonObject payload, qint64 userId, QJsonObject refusedBeside = {});
QCoro::Task<void> dropReplaced(
    const SyncEntityDesc &desc, QString mutationId, QString entityId, qint64 userId, bool serverHolds);

// --- the answer to a refusal's question ---
// What the record is like just before a refusal's question is shown: the record as read then
// (none: gone), and the pending rows beside the refused mutation as read then.
struct BeforeQuestion
{
    std::optional<SyncRecord> record;
    QString pendingBeside;
};
QCoro::Task<BeforeQuestion> readBeforeQuestion(
    const SyncEntityDesc &desc, QString entityId, QString mutationId, qint64 userId);
// What the answer is checked against, in the transaction of its write: the record as read (its
// stamp, readSyncTime and readVersion of the record given), and, where a question was shown, the
// pending rows beside as read just before it (none: not checked; a row found beside is folded).
struct AnswerCheck
{
    std::optional<QString> pendingBeside;
    // The refusal came with the server's copy of a record that has no revision here.
    bool serverHolds = false;
};
// The answer's write: none, the refused mutation put back to pending (folded into a pending row
// beside it), or the record as given written over the record as read.
enum class AnswerWrite { Nothing, PutBack, Record };
// Taken: the answer's write was made. Replaced: the record changed while the question was open (or
// a change was merged beside), and the refused mutation gave way to that change instead, whatever
// the answer.
enum class AnswerTaken { Taken, Replaced };
QCoro::Task<AnswerTaken> takeAnswer(const SyncEntityDesc &desc, SyncRecord record, QString mutationId,
    qint64 userId, AnswerCheck check, AnswerWrite write);

// --- back-off of mutations the server refused and the user (or the default) retries ---
struct SyncBackOff
{
    int failures = 0;
    qint64 nextAttemptMs = 0;
    // The payload the change was refused with: an edit made since ends the wait.
    QString refusedPayload;
};

QHash<QString, SyncBackOff> &backOffs();
// Whether the record `id`, stamped `syncTime` and `version` here, waits before its refused change
// goes again. An edit made since the refusal ends the wait (and forgets it).
bool isBackingOff(
    const SyncEntityDesc &desc, qint64 userId, const QString &id, qint64 syncTime, qint64 version);
void forgetBackOff(const SyncEntityDesc &desc, qint64 userId, const QString &id);
QCoro::Task<void> applyError(ResultScope *s);

AppliedSettle settleForApplied(const ResultScope &s);

QList<SyncV2PendingMutation> inUploadOrder(
    const SyncEntityDesc &desc, const QList<SyncV2PendingMutation> &rows);

} // namespace tarnwick::syncupload
