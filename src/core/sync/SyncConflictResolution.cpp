/*
 * Settles records that changed both here and on the server, one per call, after a sync run. A
 * stored conflict row is compared with the local record, the differences go to an installed
 * prompter, and the answer leads either to storing the server's snapshot or to posting this
 * device's version as a new mutation on the server's revision. Both ways work on the snapshots
 * read before the question, so the code checks again afterwards whether the session or the record
 * has changed. The prompter, the "showing" flag, the sequence number and the answers waiting for a
 * parent live in one process-wide state. A prompter must be set before questions can be shown.
 */
#include "core/sync/SyncConflictResolution.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/conflicts/SyncConflictDiffUtil.h"
#include "core/db/ChangeHub.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/model/RecordDecodeError.h"
#include "core/net/DioManager.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncRunCapture.h"
#include "core/sync/SyncServerVersion.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/sync/SyncV2SnapshotNormalizer.h"
#include "core/toolkit/ToastUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

namespace {
const QString kResolveMutatePath = QStringLiteral("/sync/v2/mutate");
const QString kSeqKey = QStringLiteral("device_mutation_seq");
// The largest signed 32-bit value: the mutation sequence starts again at 1 after it, and it is
// also the top of the random part of a mutation id.
constexpr qint64 kLargestSeq = 2147483647;

struct ConflictResolutionState
{
    // Empty until setPrompter is called; conflict rows are then left untouched.
    SyncConflictPrompter prompter;
    bool showing = false;
    // The last sequence number handed out in this process. Once set, it is used instead of the
    // value in the settings store.
    std::optional<qint64> heldSeq;
    // Conflicts the user settled with "keep this device's version" whose record waits for a
    // parent to reach the server first ("mutationId\nserverRev" of the question answered): the
    // answer is carried out once the parent is there, without asking again.
    QSet<QString> keepLocalAfterParents;
};

ConflictResolutionState &resolutionState()
{
    // Created on first use and kept for the life of the process, so a reference to it stays valid
    // across a co_await.
    static ConflictResolutionState state;
    return state;
}

// A value of the server's answer that has the wrong JSON type ends the step with an error.
class ConflictReplyShapeError : public std::runtime_error
{
public:
    explicit ConflictReplyShapeError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

// A missing or null value gives an empty string, while any other kind that is not text throws. A
// malformed answer thus cannot pass for one without a status.
QString conflictReplyText(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return {};
    }
    if (!v.isString()) {
        throw ConflictReplyShapeError(QStringLiteral("\"%1\" is not text").arg(key));
    }
    return v.toString();
}

// A missing or null value gives nullopt, and an empty object is returned as an object, so callers
// that need content must still test isEmpty().
std::optional<QJsonObject> conflictReplyObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    if (!v.isObject()) {
        throw ConflictReplyShapeError(QStringLiteral("\"%1\" is not an object").arg(key));
    }
    return v.toObject();
}

QString conflictLogIds(qint64 userId, const SyncV2PendingMutation &row)
{
    return QStringLiteral("userId=%1 entityType=%2 entityId=%3 mutationId=%4")
        .arg(QString::number(userId), row.entityType, row.entityId, row.mutationId);
}

// --- the local record, the same way for the eight types ---
QCoro::Task<ResultSet> conflictQuery(QString sql, QList<FieldValue> args)
{
    // The shared pointer is held in the coroutine frame, which keeps the database object alive
    // until the query has finished.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> task = db->rawQuery(std::move(sql), std::move(args));
    co_return co_await task;
}

// The stored record in its type's field order, none when there is none; throws
// RecordDecodeError for a row of the wrong kinds.
QCoro::Task<std::optional<FieldMap>> conflictLoadRecord(const SyncEntityDesc *desc, QString id)
{
    // Table and column names come from the descriptor and are put into the text; the record's id
    // is bound as an argument. If several rows carry the same id, the one with the lowest row `id`
    // is taken.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1")
                            .arg(desc->table, QString::fromLatin1(desc->idField));
    QList<FieldValue> args { id };
    const ResultSet rows = co_await conflictQuery(sql, std::move(args));
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return desc->normalize(rows.rowMap(0));
}

// Whether `local` names a parent the server has never had that this device is still to send
// (SyncRecordRules::creationOnItsWaySql). A parent the user gave up on, or one in a conflict of
// its own, is not waited for: the record then goes as it is.
QCoro::Task<bool> conflictParentOnItsWay(const SyncEntityDesc *desc, QJsonObject local, qint64 userId)
{
    // Stops at the first parent still on its way. For example, a record whose first reference is
    // blank and whose second names an unsent parent skips the first and returns true at the
    // second.
    for (const SyncEntityDesc::ParentRef &ref : desc->parents) {
        const QString parentId
            = SyncConflictDiffUtil::textForm(local.value(QString::fromLatin1(ref.field))).trimmed();
        const SyncEntityDesc *parent = SyncEntityDesc::byType(ref.entityType);
        if (parentId.isEmpty() || !parent) {
            continue;
        }
        const QString sql
            = QStringLiteral("SELECT 1 FROM %1 p WHERE p.%2 = ? AND p.userId = ? AND %3 LIMIT 1")
                  .arg(parent->table, QString::fromLatin1(parent->idField),
                      SyncRecordRules::creationOnItsWaySql(*parent, QStringLiteral("p")));
        QList<FieldValue> args { parentId, userId };
        const ResultSet rows = co_await conflictQuery(sql, std::move(args));
        if (!rows.isEmpty()) {
            co_return true;
        }
    }
    co_return false;
}

// Writes just the given columns of the record and leaves its other columns alone. It tells no
// listeners, so callers notify the type's stream afterwards.
QCoro::Task<void> conflictWriteColumns(const SyncEntityDesc *desc, QString id, FieldMap columns)
{
    QList<FieldValue> where { id };
    QCoro::Task<int> task = DaoSupport::update(desc->table, std::move(columns),
        QStringLiteral("%1 = ?").arg(QString::fromLatin1(desc->idField)), std::move(where));
    co_await task;
}

// --- reference titles ---
QCoro::Task<std::optional<QString>> conflictTitleOf(QString table, QString idColumn, QString id)
{
    // No row and an empty title are different results: the caller shows the first as unknown and
    // the second as unnamed.
    const QString sql
        = QStringLiteral("SELECT title FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1").arg(table, idColumn);
    QList<FieldValue> args { id };
    const ResultSet rows = co_await conflictQuery(sql, std::move(args));
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return rows.at(0, 0).text();
}

// Turns a raw reference value into the words shown in the question. The order of the tests
// matters: an assignee is a user number and is answered before the value is treated as a record
// id.
QCoro::Task<QJsonValue> conflictReferenceName(
    QString entityType, QString field, QJsonValue raw, qint64 userId)
{
    if (field == QLatin1String("assignedToUserId")) {
        const qint64 assignee = SyncConflictDiffUtil::asInt(raw, 0);
        // A value that is no number falls back to 0, so it reads as unassigned, as do 0 and
        // negative numbers.
        if (assignee < 1) {
            co_return QStringLiteral("未指派");
        }
        co_return assignee == userId ? QStringLiteral("我") : QStringLiteral("用户 %1").arg(assignee);
    }
    const QString id = SyncConflictDiffUtil::textForm(raw).trimmed();
    // A category's own reference is to another category, so the entity type decides as well as the
    // field name.
    const bool isCategory
        = field == QLatin1String("categoryIndexId") || entityType == QLatin1String("category");
    if (id.isEmpty()) {
        // An empty category reference means the inbox, while an empty parent of a category means
        // it stands at the top level. The field is therefore tested before the broader category
        // case.
        if (field == QLatin1String("categoryIndexId")) {
            co_return QStringLiteral("收集箱");
        }
        co_return isCategory ? QStringLiteral("无（顶级清单）") : QStringLiteral("无");
    }
    // Tasks are the default; the branches below replace all three values together, so that table,
    // column and wording keep matching.
    QString table = QStringLiteral("Todo");
    QString column = QStringLiteral("todoIndexId");
    QString unknown = QStringLiteral("未知待办");
    if (isCategory) {
        table = QStringLiteral("Category");
        column = QStringLiteral("categoryIndexId");
        unknown = QStringLiteral("未知清单");
    } else if (entityType == QLatin1String("tag")) {
        table = QStringLiteral("Tag");
        column = QStringLiteral("tagIndexId");
        unknown = QStringLiteral("未知标签");
    }
    const std::optional<QString> title = co_await conflictTitleOf(table, column, id);
    if (!title) {
        // Not here: named as unknown, with its id so that two unknown places still differ.
        co_return unknown + QStringLiteral("（") + id + QStringLiteral("）");
    }
    co_return title->isEmpty() ? QStringLiteral("未命名") : *title;
}

// Forces the request, so that the state after a settled conflict is fetched. Awaiting this covers
// scheduling the download, not its completion.
QCoro::Task<void> conflictAskForDownload()
{
    SyncV2All::PullRequest request;
    request.force = true;
    co_await SyncV2All::startPullTask(request);
}

} // namespace

// Hooks the resolver into the sync run's conflict step. The lambda captures nothing and hands back
// the static method's task, so that task does not depend on the lambda's lifetime.
void SyncConflictResolution::install()
{
    SyncConflictStep::install([](qint64 userId) -> QCoro::Task<void> {
        return SyncConflictResolution::maybeResolveOneConflictAfterSync(userId);
    });
}

// Replaces the earlier prompter. A question already open goes on with its own copy of the
// callback.
void SyncConflictResolution::setPrompter(SyncConflictPrompter prompter)
{
    resolutionState().prompter = std::move(prompter);
}

// Also true while an answer is being carried out, including a remembered one for which no dialog
// is opened.
bool SyncConflictResolution::conflictDialogShowing()
{
    return resolutionState().showing;
}

// Forgets the held sequence number too, so the next one is worked out from the settings store
// again.
void SyncConflictResolution::resetForTests()
{
    resolutionState() = {};
}

// An empty object stands for an unknown type, an empty id, a record that is not stored and one
// that cannot be decoded. Callers cannot tell these apart; the resolver drops the conflict row for
// each of them.
QCoro::Task<QJsonObject> SyncConflictResolution::buildLocalSnapshot(QString entityId, QString entityType)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    if (entityId.isEmpty() || !desc) {
        co_return QJsonObject {};
    }
    try {
        const std::optional<FieldMap> record = co_await conflictLoadRecord(desc, entityId);
        co_return record ? record->toJsonObject() : QJsonObject {};
    } catch (const RecordDecodeError &e) {
        LogUtil::w(QStringLiteral("sync v2 conflict: unreadable local ") + entityType + QStringLiteral(" ")
            + entityId + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        co_return QJsonObject {};
    }
}

// Returns true when the question is over, which makes the caller ask for a download. False means
// the server's version was not stored.
QCoro::Task<bool> SyncConflictResolution::resolveConflictByKeepingServer(QString entityId, QString entityType,
    QJsonObject server, qint64 userId, QJsonObject local, QString settledMutationId)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    if (!desc || entityId.isEmpty()) {
        co_return false;
    }
    SyncServerVersion::Settle settle;
    // The syncTime and version the user decided on. They let an edit made while the question was
    // open be recognised, which comes back as ChangedSince. An empty `local` sets no such
    // condition.
    if (!local.isEmpty()) {
        settle.asRead = std::pair(SyncJson::asInt(local.value(QStringLiteral("syncTime"))),
            SyncJson::asInt(local.value(QStringLiteral("version"))));
    }
    if (!settledMutationId.isEmpty()) {
        settle.mutationIds.append(settledMutationId);
    }
    // The record's queued change is settled with the version now stored: it is not sent.
    settle.pendingToo = true;
    // What describes this copy stays this copy's: whether it is sample data, and how a list or tag
    // is shown (a task collapses).
    QList<QByteArray> keptHere { "isSample" };
    if (entityType != QLatin1String("todo")) {
        keptHere.append("expanded");
    }
    QCoro::Task<SyncServerVersion::Outcome> taking = SyncServerVersion::takeSnapshot(
        entityId, entityType, SyncV2SnapshotNormalizer::normalize(server), userId, settle, keptHere);
    // Gone counts as settled along with Written and Removed, since no local version is left to
    // choose. ChangedSince returns false so that the newer edit is not taken as answered.
    switch (co_await taking) {
    case SyncServerVersion::Outcome::Written:
    case SyncServerVersion::Outcome::Removed:
        co_return true;
    case SyncServerVersion::Outcome::Gone:
        LogUtil::w(QStringLiteral("sync v2 conflict keepServer: the record went while asking, entityType=")
            + entityType + QStringLiteral(" entityId=") + entityId);
        co_return true;
    case SyncServerVersion::Outcome::ChangedSince:
        LogUtil::w(QStringLiteral(
                       "sync v2 conflict keepServer skipped: edited while the dialog was open, entityType=")
            + entityType + QStringLiteral(" entityId=") + entityId);
        co_return false;
    case SyncServerVersion::Outcome::NotInserted:
        break;
    }
    LogUtil::w(QStringLiteral("sync v2 conflict keepServer not written: entityType=") + entityType
        + QStringLiteral(" entityId=") + entityId);
    co_return false;
}

// Counts up from the held number, or from the stored one on the first call: 41 gives 42,
// 2147483647 gives 1, and a damaged value such as -5 also gives 1.
qint64 SyncConflictResolution::nextDeviceMutationSeq()
{
    ConflictResolutionState &state = resolutionState();
    const qint64 current = state.heldSeq ? *state.heldSeq : SpUtil::getInt(kSeqKey, 0);
    qint64 next = current + 1;
    if (current >= kLargestSeq || next <= 0 || next > kLargestSeq) {
        next = 1;
    }
    // Kept in memory and handed to the settings store before the number is used, so a failed
    // request still uses it up.
    state.heldSeq = next;
    SpUtil::saveData(kSeqKey, next);
    return next;
}

QString SyncConflictResolution::buildResolutionMutationId(
    const QString &deviceId, const QString &entityId, const QString &entityType, qint64 userId)
{
    const qint64 ms = Clock::instance().nowMs();
    // The upper bound is exclusive, hence the + 1: the values run from 0 to 2147483647.
    const qint64 random = QRandomGenerator::global()->bounded(qint64(0), kLargestSeq + 1);
    const qint64 seq = nextDeviceMutationSeq();
    return QStringList { deviceId, QStringLiteral("resolve"), QString::number(userId), entityType, entityId,
        QString::number(ms), QString::number(random), QString::number(seq) }
        .join(QLatin1Char(':'));
}

// A syncState of -1 marks a local deletion; any other value is sent as an upsert. The settling
// step uses the same rule, so the action recorded there matches the one sent.
QString SyncConflictResolution::inferActionFromLocalSnapshot(const QJsonObject &local)
{
    return SyncJson::asInt(local.value(QStringLiteral("syncState"))) == -1 ? QStringLiteral("delete")
                                                                           : QStringLiteral("upsert");
}

QJsonObject SyncConflictResolution::buildTodoTagResolutionPayloadFromSnapshot(
    const QString &entityId, const QJsonObject &local)
{
    const QJsonValue linkId = local.value(QStringLiteral("todoTagIndexId"));
    const bool hasLinkId = !SyncConflictDiffUtil::textForm(linkId).trimmed().isEmpty();
    // A missing value or one that is not text becomes an empty string, so both reference keys are
    // present in the payload.
    const auto text = [&local](const char *key) {
        const QJsonValue v = local.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    const auto integer
        = [&local](const char *key) { return SyncJson::asInt(local.value(QLatin1String(key))); };
    QJsonObject payload;
    payload.insert(QStringLiteral("uuid"), integer("uuid"));
    payload.insert(
        QStringLiteral("todoTagsIndexId"), hasLinkId ? SyncConflictDiffUtil::textForm(linkId) : entityId);
    payload.insert(QStringLiteral("todoIndexId"), text("todoIndexId"));
    payload.insert(QStringLiteral("tagIndexId"), text("tagIndexId"));
    payload.insert(QStringLiteral("version"), integer("version"));
    payload.insert(QStringLiteral("syncTime"), integer("syncTime"));
    payload.insert(QStringLiteral("syncState"), integer("syncState"));
    payload.insert(QStringLiteral("isServerLead"), 0);
    return payload;
}

// Builds the one mutation that carries this device's version. The task-tag link needs its own
// payload form; the other types send the local snapshot as it is.
QJsonObject SyncConflictResolution::buildResolutionMutation(const QString &entityId,
    const QString &entityType, const QJsonObject &local, const QString &mutationId, const QJsonObject &server)
{
    QJsonObject mutation;
    mutation.insert(QStringLiteral("entity_type"), entityType);
    mutation.insert(QStringLiteral("action"), inferActionFromLocalSnapshot(local));
    mutation.insert(QStringLiteral("mutation_id"), mutationId);
    mutation.insert(QStringLiteral("payload"),
        entityType == QLatin1String("todo_tag") ? buildTodoTagResolutionPayloadFromSnapshot(entityId, local)
                                                : local);
    // The server revision the user saw becomes the base of the change. A snapshot with serverRev
    // 12 gives base_rev 12; with 0 or less the key is left out.
    const qint64 baseRev
        = SyncJson::asInt(SyncV2SnapshotNormalizer::normalize(server).value(QStringLiteral("serverRev")));
    if (baseRev > 0) {
        mutation.insert(QStringLiteral("base_rev"), baseRev);
    }
    return mutation;
}

// "applied" is enough by itself, but "duplicate" needs a revision: duplicate with 5 counts as
// applied, while duplicate with 0 is handled by the caller as a conflict.
bool SyncConflictResolution::isEffectivelyAppliedForResolution(qint64 appliedRev, const QString &status)
{
    return status == QLatin1String("applied") || (status == QLatin1String("duplicate") && appliedRev >= 1);
}

namespace {

// The server took this device's version: settled as an upload's applied answer is (the record in
// step on the applied revision, a deletion confirmed), unless the record was edited while the
// question was open; then only the revision and the cleared conflict flag are written and the
// edit goes up next, on that revision.
QCoro::Task<void> conflictMarkLocalResolvedApplied(const SyncEntityDesc *desc, QJsonObject result,
    QString mutationId, QString entityId, QJsonObject decidedOn, qint64 userId)
{
    // Describes the answer as if it had been a queued upload, so the upload engine's own settling
    // can be used. The payload is the snapshot the user decided on, not the record as it is now,
    // which is what makes a later edit detectable.
    SyncV2PendingMutation sent;
    sent.mutationId = mutationId;
    sent.userId = userId;
    sent.entityType = desc->entityType;
    sent.entityId = entityId;
    sent.action = SyncConflictResolution::inferActionFromLocalSnapshot(decidedOn);
    sent.payloadJson = QString::fromUtf8(QJsonDocument(decidedOn).toJson(QJsonDocument::Compact));
    QCoro::Task<void> settling
        = SyncUploadEngine::settleAppliedElsewhere(*desc, std::move(sent), std::move(result));
    co_await settling;
    // Comes after the settling, so listeners that reload find the new state.
    ChangeHub::instance().notify(desc->stream);
}

// Sets the record's conflict flag to 1 and leaves its content alone; the mismatch branch of the
// resolver sets the flag back to 0.
QCoro::Task<void> conflictMarkLocalConflict(const SyncEntityDesc *desc, QString entityId)
{
    FieldMap columns;
    columns.insert(QByteArrayView("syncConflictState"), qint64(1));
    co_await conflictWriteColumns(desc, entityId, std::move(columns));
    ChangeHub::instance().notify(desc->stream);
}

} // namespace

// Sends this device's version and settles by the server's reply. The checks before sending can end
// it without a request, and the reply's shape is checked before anything is written, so a
// malformed one throws with the conflict row still in place.
QCoro::Task<SyncConflictResolution::KeepLocalOutcome> SyncConflictResolution::resolveConflictByKeepingLocal(
    QString entityId, QString entityType, QJsonObject local, QString conflictMutationId, QJsonObject server,
    qint64 userId)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    // The device id is the first part of the mutation id, so without it no mutation can be built.
    if (deviceId.isEmpty() || !desc) {
        co_return KeepLocalOutcome::NotSent;
    }
    // Gone from this device since the user was asked (see resolveConflictByKeepingServer):
    // nothing of this device's is left to keep, and the question is over.
    if (!local.isEmpty() && !co_await conflictLoadRecord(desc, entityId)) {
        LogUtil::w(QStringLiteral("sync v2 conflict keepLocal: the record went while asking, entityType=")
            + entityType + QStringLiteral(" entityId=") + entityId);
        // The conflict row goes too, otherwise the same question would come up again for a record
        // that no longer exists.
        if (!conflictMutationId.isEmpty()) {
            co_await SyncV2PendingMutationDao::instance().deleteByMutationId(conflictMutationId);
        }
        co_return KeepLocalOutcome::NotSent;
    }
    // Sent now, it would reach the server before its parent and be refused.
    if (co_await conflictParentOnItsWay(desc, local, userId)) {
        co_return KeepLocalOutcome::WaitsForParent;
    }
    // Taken just before the request and tested right after it, so a reply that arrives once the
    // session has changed writes nothing to the local store.
    const SyncRunCapture capture = SyncRunCapture::capture();
    const QString mutationId = buildResolutionMutationId(deviceId, entityId, entityType, userId);
    const QJsonObject mutation = buildResolutionMutation(entityId, entityType, local, mutationId, server);
    QJsonObject body { { QStringLiteral("mutations"), QJsonArray { mutation } } };
    const BaseEntity<QList<QJsonObject>> reply = co_await DioManager::instance().requestJsonList<QJsonObject>(
        ApiMethod::POST, kResolveMutatePath, std::move(body));
    if (capture.shouldAbort()) {
        LogUtil::w(QStringLiteral("sync v2 resolve keepLocal reply dropped: session changed, userId=")
            + QString::number(userId));
        co_return KeepLocalOutcome::NotSent;
    }
    if (!reply.isSuccess()) {
        LogUtil::d(QStringLiteral("sync v2 resolve conflict failed: code=") + QString::number(reply.code)
            + QStringLiteral(" msg=") + reply.message);
        co_return KeepLocalOutcome::Failed;
    }
    // One mutation was sent, so the first result is the one that matters. An empty list counts as
    // a failure, since it says nothing about the outcome.
    const QList<QJsonObject> results = reply.data.value_or(QList<QJsonObject> {});
    if (results.isEmpty()) {
        co_return KeepLocalOutcome::Failed;
    }
    const QJsonObject &first = results.first();
    const QString status = conflictReplyText(first, QStringLiteral("status"));
    const qint64 appliedRev = SyncJson::asInt(first.value(QStringLiteral("applied_rev")));
    // The answer's copy of the record, when there is one, must be an object (it is read when the
    // answer is settled).
    conflictReplyObject(first, QStringLiteral("clientAppliedSnapshot"));
    // Read before the status is acted on, as a wrong type throws here and must do so before the
    // first write.
    const std::optional<QJsonObject> before
        = conflictReplyObject(first, QStringLiteral("serverSnapshotBefore"));
    LogUtil::w(QStringLiteral("sync v2 resolve keepLocal resp: entityType=") + entityType
        + QStringLiteral(" entityId=") + entityId + QStringLiteral(" status=") + status
        + QStringLiteral(" appliedRev=") + QString::number(appliedRev) + QStringLiteral(" mutationId=")
        + mutationId);
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    if (isEffectivelyAppliedForResolution(appliedRev, status)) {
        // The old conflict row goes before the record is settled under the new mutation's id. The
        // two ids differ, so settling the new one would not name the old row.
        if (!conflictMutationId.isEmpty()) {
            co_await store.deleteByMutationId(conflictMutationId);
        }
        co_await conflictMarkLocalResolvedApplied(desc, first, mutationId, entityId, local, userId);
        co_return KeepLocalOutcome::Applied;
    }
    // A "duplicate" without a revision also ends up here. If the reply brings a server copy, that
    // copy replaces the one in the conflict row, so the next question compares with it. Without
    // one the old question stands, and the outcome is Unsettled.
    if (status == QLatin1String("conflict") || status == QLatin1String("duplicate")) {
        const bool newer = before && !before->isEmpty();
        if (newer) {
            co_await store.setConflictSnapshot(entityId, entityType, conflictMutationId, *before, userId);
        }
        co_await conflictMarkLocalConflict(desc, entityId);
        co_return newer ? KeepLocalOutcome::ConflictAgain : KeepLocalOutcome::Unsettled;
    }
    LogUtil::d(QStringLiteral("sync v2 resolve conflict error: resp=")
        + QString::fromUtf8(QJsonDocument(first).toJson(QJsonDocument::Compact)));
    co_return KeepLocalOutcome::Failed;
}

// Replaces ids by readable names on both sides of a difference. It must run after the comparison,
// which needs the raw ids: two different categories may share a title.
QCoro::Task<QList<SyncConflictFieldDiff>> SyncConflictResolution::describeReferences(
    QString entityType, QList<SyncConflictFieldDiff> diffs, qint64 userId)
{
    for (SyncConflictFieldDiff &d : diffs) {
        if (!SyncConflictDiffUtil::isReferenceKey(d.field)) {
            continue;
        }
        d.localValue = co_await conflictReferenceName(entityType, d.field, d.localValue, userId);
        d.serverValue = co_await conflictReferenceName(entityType, d.field, d.serverValue, userId);
    }
    co_return diffs;
}

// Handles at most one conflict per call; the others wait for later runs. A row leaves the store
// when it cannot be compared or has been settled, and stays when the user puts it off or sending
// fails.
QCoro::Task<void> SyncConflictResolution::maybeResolveOneConflictAfterSync(qint64 userId)
{
    ConflictResolutionState &state = resolutionState();
    // Returns at once while a question is open or an answer is being carried out, and for a user
    // id that is not positive.
    if (state.showing || userId <= 0) {
        co_return;
    }
    const SyncRunCapture capture = SyncRunCapture::capture();
    if (capture.shouldAbort() || capture.userId != userId) {
        // Signed out (or another user) since the run began: not this user's questions now.
        co_return;
    }
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    const QList<SyncV2PendingMutation> rows = co_await store.queryConflicts(userId);
    std::optional<SyncV2PendingMutation> found;
    for (const SyncV2PendingMutation &candidate : rows) {
        // A row without its names cannot be offered; it must not hold back the others.
        if (candidate.entityType.isEmpty() || candidate.entityId.isEmpty() || candidate.mutationId.isEmpty()) {
            continue;
        }
        found = candidate;
        break;
    }
    if (!found) {
        co_return;
    }
    const SyncV2PendingMutation row = *found;
    bool hasContext = false;
    try {
        // Both callbacks are tested before hasContext is called, since an empty one cannot be
        // called. When no dialog can be shown, or the test throws, the row stays for a later run.
        hasContext = state.prompter.hasContext && state.prompter.show && state.prompter.hasContext();
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("sync v2 conflict dialog skipped: navigator context not ready, ")
            + conflictLogIds(userId, row) + QStringLiteral(" error=") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!hasContext) {
        co_return;
    }
    const QJsonObject decoded
        = SyncV2PendingMutationDao::safeDecodeServerSnapshotJson(row.serverSnapshotJson);
    // Without a server copy there is nothing to compare or to keep, so the row is dropped without
    // a question.
    if (decoded.isEmpty()) {
        co_await store.deleteByMutationId(row.mutationId);
        co_return;
    }
    const QJsonObject server = SyncV2SnapshotNormalizer::normalize(decoded);
    const QJsonObject local = co_await buildLocalSnapshot(row.entityId, row.entityType);
    // With no readable local record there is no choice left to offer, so the conflict row is
    // removed.
    if (local.isEmpty()) {
        co_await store.deleteByMutationId(row.mutationId);
        co_return;
    }
    if (row.entityType == QLatin1String("todo_tag")) {
        // The server's key is tried first and the local spelling second, as the snapshot may use
        // either.
        QJsonValue named = server.value(QStringLiteral("todoTagsIndexId"));
        if (named.isUndefined() || named.isNull()) {
            named = server.value(QStringLiteral("todoTagIndexId"));
        }
        const QString namedId = SyncConflictDiffUtil::textForm(named).trimmed();
        // The snapshot describes another link: with row id A and a server id of B, comparing them
        // would offer a false choice. The row is dropped, the flag cleared and a forced download
        // asked for instead. A snapshot that names no id passes.
        if (!namedId.isEmpty() && namedId != row.entityId) {
            LogUtil::w(QStringLiteral("sync v2 conflict(snapshot mismatch): ") + conflictLogIds(userId, row)
                + QStringLiteral(" serverSnapshot.todoTagsIndexId=") + namedId);
            co_await store.deleteByMutationId(row.mutationId);
            const SyncEntityDesc *desc = SyncEntityDesc::byType(row.entityType);
            FieldMap columns;
            columns.insert(QByteArrayView("syncConflictState"), qint64(0));
            co_await conflictWriteColumns(desc, row.entityId, std::move(columns));
            ChangeHub::instance().notify(desc->stream);
            co_await conflictAskForDownload();
            co_return;
        }
    }
    QList<SyncConflictFieldDiff> diffs = SyncConflictDiffUtil::diff(row.entityType, local, server);
    if (row.entityType == QLatin1String("todo_tag") && diffs.isEmpty()) {
        // The same link on both sides: nothing to ask.
        QCoro::Task<bool> keep = resolveConflictByKeepingServer(
            row.entityId, row.entityType, server, userId, local, row.mutationId);
        if (co_await keep) {
            co_await conflictAskForDownload();
        }
        co_return;
    }
    // The prompter gets titles in place of ids, while `local` and `server` keep the raw values for
    // settling.
    diffs = co_await describeReferences(row.entityType, diffs, userId);

    // The revision is part of the key, so an answer holds just for the server version it was given
    // on: "m1" with revision 12 does not match "m1" with 13, and the user is asked again.
    const QString answered = row.mutationId + QLatin1Char('\n')
        + QString::number(SyncJson::asInt(server.value(QStringLiteral("serverRev"))));
    // Set before the first wait on the user and cleared on both ways out, the normal one below and
    // the catch block. Left set, it would stop all later questions in this process.
    state.showing = true;
    bool settled = false;
    bool keepLocalFailed = false;
    try {
        std::optional<SyncConflictResolveAction> action;
        // An answer given earlier, whose record was waiting for its parent, is carried out without
        // opening the dialog.
        if (state.keepLocalAfterParents.contains(answered)) {
            action = SyncConflictResolveAction::keepLocal;
        } else {
            // A copy of the callback, so replacing the prompter while the dialog is open does not
            // destroy the function being run.
            SyncConflictPrompter::Show show = state.prompter.show;
            action = co_await show(diffs, row.entityType, local, server);
        }
        // A remembered answer is used up here, whatever comes of it. If the parent is still on its
        // way, the branch below stores it again.
        resolutionState().keepLocalAfterParents.remove(answered);
        // The user may have signed out while the dialog was open; the answer then belongs to a
        // session that has ended and is not carried out.
        if (capture.shouldAbort()) {
            LogUtil::w(QStringLiteral("sync v2 conflict answer dropped: session changed, ")
                + conflictLogIds(userId, row));
        } else if (!action || *action == SyncConflictResolveAction::later) {
            // Put off: the row stays and is offered again at the end of the next run. Nothing is
            // frozen meanwhile: the record is left as it is, still waiting for the choice.
            LogUtil::d(QStringLiteral("sync v2 conflict put off: ") + conflictLogIds(userId, row));
        } else if (*action == SyncConflictResolveAction::keepServer) {
            QCoro::Task<bool> keep = resolveConflictByKeepingServer(
                row.entityId, row.entityType, server, userId, local, row.mutationId);
            settled = co_await keep;
        } else {
            QCoro::Task<KeepLocalOutcome> keep = resolveConflictByKeepingLocal(
                row.entityId, row.entityType, local, row.mutationId, server, userId);
            const KeepLocalOutcome outcome = co_await keep;
            // ConflictAgain counts as settled too, so the server's newer state is downloaded
            // before the next question. WaitsForParent, NotSent and Unsettled lead to neither a
            // download nor the warning.
            settled = outcome == KeepLocalOutcome::Applied || outcome == KeepLocalOutcome::ConflictAgain;
            keepLocalFailed = outcome == KeepLocalOutcome::Failed;
            if (outcome == KeepLocalOutcome::WaitsForParent) {
                // The parent goes up first; this answer is carried out after that run.
                resolutionState().keepLocalAfterParents.insert(answered);
                // Starts the upload that is to bring the parent to the server. The conflict row
                // stays, so a later run finds it and the remembered answer.
                SyncV2All::startPushTask();
            }
        }
    } catch (...) {
        resolutionState().showing = false;
        throw;
    }
    // Cleared before the warning and the download request, so a run that follows from them is not
    // turned away by the flag.
    resolutionState().showing = false;
    if (keepLocalFailed) {
        ToastUtil::showWarning(QStringLiteral("保留本机版本未能同步，下次同步后会再次询问"));
    }
    if (settled) {
        co_await conflictAskForDownload();
    }
}

} // namespace tarnwick
