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
constexpr qint64 kLargestSeq = 2147483647;

struct ConflictResolutionState
{
    SyncConflictPrompter prompter;
    bool showing = false;
    std::optional<qint64> heldSeq;
    // Conflicts the user settled with "keep this device's version" whose record waits for a
    // parent to reach the server first ("mutationId\nserverRev" of the question answered): the
    // answer is carried out once the parent is there, without asking again.
    QSet<QString> keepLocalAfterParents;
};

ConflictResolutionState &resolutionState()
{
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
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> task = db->rawQuery(std::move(sql), std::move(args));
    co_return co_await task;
}

// The stored record in its type's field order, none when there is none; throws
// RecordDecodeError for a row of the wrong kinds.
QCoro::Task<std::optional<FieldMap>> conflictLoadRecord(const SyncEntityDesc *desc, QString id)
{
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

// Whether the stored record is still the one the user decided on (no edit since).
bool conflictUnchangedSince(const FieldMap &record, const QJsonObject &decidedOn)
{
    if (decidedOn.isEmpty()) {
        return true;
    }
    return record.value(QByteArrayView("syncTime")).integer()
        == SyncJson::asInt(decidedOn.value(QStringLiteral("syncTime")))
        && record.value(QByteArrayView("version")).integer()
        == SyncJson::asInt(decidedOn.value(QStringLiteral("version")));
}

// Writes the whole record over its row only while the row is as it was read. Yields whether
// it did.
QCoro::Task<bool> conflictWriteIfUnchanged(const SyncEntityDesc *desc, FieldMap record, FieldMap asRead)
{
    QList<FieldValue> where { asRead.value(QByteArrayView("id")), asRead.value(QByteArrayView("syncTime")),
        asRead.value(QByteArrayView("version")) };
    QCoro::Task<int> task = DaoSupport::update(desc->table, std::move(record),
        QStringLiteral("id = ? AND syncTime = ? AND version = ?"), std::move(where));
    co_return co_await task > 0;
}

QCoro::Task<void> conflictWriteColumns(const SyncEntityDesc *desc, QString id, FieldMap columns)
{
    QList<FieldValue> where { id };
    QCoro::Task<int> task = DaoSupport::update(desc->table, std::move(columns),
        QStringLiteral("%1 = ?").arg(QString::fromLatin1(desc->idField)), std::move(where));
    co_await task;
}

// The record's queued change is settled with the version now stored: it is not sent.
QCoro::Task<void> conflictDropPending(const SyncEntityDesc *desc, QString id, qint64 userId)
{
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    const std::optional<SyncV2PendingMutation> pending
        = co_await store.queryPendingByEntity(id, desc->entityType, userId);
    if (pending) {
        co_await store.deleteByMutationId(pending->mutationId);
    }
}

bool conflictHasField(const FieldMap &defaults, const char *field)
{
    return defaults.contains(QByteArrayView(field));
}

// --- reference titles ---
QCoro::Task<std::optional<QString>> conflictTitleOf(QString table, QString idColumn, QString id)
{
    const QString sql
        = QStringLiteral("SELECT title FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1").arg(table, idColumn);
    QList<FieldValue> args { id };
    const ResultSet rows = co_await conflictQuery(sql, std::move(args));
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return rows.at(0, 0).text();
}

QCoro::Task<QJsonValue> conflictReferenceName(
    QString entityType, QString field, QJsonValue raw, qint64 userId)
{
    if (field == QLatin1String("assignedToUserId")) {
        const qint64 assignee = SyncConflictDiffUtil::asInt(raw, 0);
        if (assignee < 1) {
            co_return QStringLiteral("未指派");
        }
        co_return assignee == userId ? QStringLiteral("我") : QStringLiteral("用户 %1").arg(assignee);
    }
    const QString id = SyncConflictDiffUtil::textForm(raw).trimmed();
    const bool isCategory
        = field == QLatin1String("categoryIndexId") || entityType == QLatin1String("category");
    if (id.isEmpty()) {
        if (field == QLatin1String("categoryIndexId")) {
            co_return QStringLiteral("收集箱");
        }
        co_return isCategory ? QStringLiteral("无（顶级清单）") : QStringLiteral("无");
    }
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

QCoro::Task<void> conflictAskForDownload()
{
    SyncV2All::PullRequest request;
    request.force = true;
    co_await SyncV2All::startPullTask(request);
}

} // namespace

void SyncConflictResolution::install()
{
    SyncConflictStep::install([](qint64 userId) -> QCoro::Task<void> {
        return SyncConflictResolution::maybeResolveOneConflictAfterSync(userId);
    });
}

void SyncConflictResolution::setPrompter(SyncConflictPrompter prompter)
{
    resolutionState().prompter = std::move(prompter);
}

bool SyncConflictResolution::conflictDialogShowing()
{
    return resolutionState().showing;
}

void SyncConflictResolution::resetForTests()
{
    resolutionState() = {};
}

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

QCoro::Task<bool> SyncConflictResolution::resolveConflictByKeepingServer(
    QString entityId, QString entityType, QJsonObject server, qint64 userId, QJsonObject local)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    if (!desc || entityId.isEmpty()) {
        co_return false;
    }
    const QJsonObject snapshot = SyncV2SnapshotNormalizer::normalize(server);
    const std::optional<FieldMap> stored = co_await conflictLoadRecord(desc, entityId);
    if (!stored && !local.isEmpty()) {
        // The record was here when the user was asked and went since (the end of a shared
        // category's membership removes its tree): the server's version must not bring it back
        // to a device that may no longer hold its category. Nothing is left to settle.
        LogUtil::w(QStringLiteral("sync v2 conflict keepServer: the record went while asking, entityType=")
            + entityType + QStringLiteral(" entityId=") + entityId);
        co_await conflictDropPending(desc, entityId, userId);
        co_return true;
    }
    if (stored && !conflictUnchangedSince(*stored, local)) {
        LogUtil::w(QStringLiteral(
                       "sync v2 conflict keepServer skipped: edited while the dialog was open, entityType=")
            + entityType + QStringLiteral(" entityId=") + entityId);
        co_return false;
    }
    const bool isTomato = entityType == QLatin1String("tomato");
    const qint64 serverState = SyncJson::asInt(snapshot.value(QStringLiteral("syncState")));
    const qint64 deleteTime = SyncJson::asInt(snapshot.value(QStringLiteral("deleteTime")));
    bool written = true;
    if (!isTomato && serverState == -1 && deleteTime == 0) {
        // Deleted on the server outright: the local copy goes.
        if (stored) {
            const FieldMap &row = *stored;
            QList<FieldValue> where { row.value(QByteArrayView("id")), row.value(QByteArrayView("syncTime")),
                row.value(QByteArrayView("version")) };
            QCoro::Task<int> removal = DaoSupport::remove(
                desc->table, QStringLiteral("id = ? AND syncTime = ? AND version = ?"), std::move(where));
            written = co_await removal > 0;
        }
    } else {
        const FieldMap defaults = desc->normalize(FieldMap {});
        QJsonObject json = snapshot;
        json.remove(QStringLiteral("id"));
        if (stored) {
            json.insert(QStringLiteral("id"), stored->value(QByteArrayView("id")).integer());
        }
        json.insert(QString::fromLatin1(desc->idField), entityId);
        json.insert(QStringLiteral("userId"), userId);
        if (conflictHasField(defaults, "ownerId") && !snapshot.contains(QStringLiteral("ownerId"))) {
            json.insert(QStringLiteral("ownerId"), userId);
        }
        if (conflictHasField(defaults, "uuid")) {
            json.insert(QStringLiteral("uuid"), 0);
        }
        // What describes this copy stays this copy's: whether it is shown expanded (a task
        // collapses), and whether it is sample data.
        for (const char *kept : { "expanded", "isSample" }) {
            if (!conflictHasField(defaults, kept)) {
                continue;
            }
            const bool keep
                = stored && !(entityType == QLatin1String("todo") && qstrcmp(kept, "expanded") == 0);
            json.insert(QString::fromLatin1(kept), keep ? stored->value(QByteArrayView(kept)).integer() : 0);
        }
        json.insert(QStringLiteral("syncConflictState"), 0);
        // The server's version is in step with the server: 100, or a tombstone for a deletion
        // that keeps the record (a task in the trash). A snapshot without a state is not a record
        // created here.
        qint64 state = serverState == -1 ? -2 : 100;
        if (isTomato && serverState == -1) {
            state = -1;
        }
        json.insert(QStringLiteral("syncState"), state);
        FieldMap record = desc->normalize(FieldMap::fromJsonObject(json));
        if (!stored) {
            record.remove(QByteArrayView("id"));
            QCoro::Task<qint64> insert = DaoSupport::insertIgnore(desc->table, std::move(record));
            written = co_await insert > 0;
        } else {
            QCoro::Task<bool> write = conflictWriteIfUnchanged(desc, std::move(record), *stored);
            written = co_await write;
        }
    }
    if (written) {
        co_await conflictDropPending(desc, entityId, userId);
        // The record has the server's revision again, or is gone: the mark that the server holds it
        // without one here goes with that write.
        const bool removed = !isTomato && serverState == -1 && deleteTime == 0;
        if (removed || SyncJson::asInt(snapshot.value(QStringLiteral("serverRev"))) >= 1) {
            co_await SyncV2PendingMutationDao::instance().dropServerHeld(entityId, entityType, userId);
        }
    } else {
        LogUtil::w(QStringLiteral("sync v2 conflict keepServer not written: entityType=") + entityType
            + QStringLiteral(" entityId=") + entityId);
    }
    ChangeHub::instance().notify(desc->stream);
    co_return written;
}

qint64 SyncConflictResolution::nextDeviceMutationSeq()
{
    ConflictResolutionState &state = resolutionState();
    const qint64 current = state.heldSeq ? *state.heldSeq : SpUtil::getInt(kSeqKey, 0);
    qint64 next = current + 1;
    if (current >= kLargestSeq || next <= 0 || next > kLargestSeq) {
        next = 1;
    }
    state.heldSeq = next;
    SpUtil::saveData(kSeqKey, next);
    return next;
}

QString SyncConflictResolution::buildResolutionMutationId(
    const QString &deviceId, const QString &entityId, const QString &entityType, qint64 userId)
{
    const qint64 ms = Clock::instance().nowMs();
    const qint64 random = QRandomGenerator::global()->bounded(qint64(0), kLargestSeq + 1);
    const qint64 seq = nextDeviceMutationSeq();
    return QStringList { deviceId, QStringLiteral("resolve"), QString::number(userId), entityType, entityId,
        QString::number(ms), QString::number(random), QString::number(seq) }
        .join(QLatin1Char(':'));
}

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
    const qint64 baseRev
        = SyncJson::asInt(SyncV2SnapshotNormalizer::normalize(server).value(QStringLiteral("serverRev")));
    if (baseRev > 0) {
        mutation.insert(QStringLiteral("base_rev"), baseRev);
    }
    return mutation;
}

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
    ChangeHub::instance().notify(desc->stream);
}

QCoro::Task<void> conflictMarkLocalConflict(const SyncEntityDesc *desc, QString entityId)
{
    FieldMap columns;
    columns.insert(QByteArrayView("syncConflictState"), qint64(1));
    co_await conflictWriteColumns(desc, entityId, std::move(columns));
    ChangeHub::instance().notify(desc->stream);
}

} // namespace

QCoro::Task<SyncConflictResolution::KeepLocalOutcome> SyncConflictResolution::resolveConflictByKeepingLocal(
    QString entityId, QString entityType, QJsonObject local, QString conflictMutationId, QJsonObject server,
    qint64 userId)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    if (deviceId.isEmpty() || !desc) {
        co_return KeepLocalOutcome::NotSent;
    }
    // Gone from this device since the user was asked (see resolveConflictByKeepingServer):
    // nothing of this device's is left to keep, and the question is over.
    if (!local.isEmpty() && !co_await conflictLoadRecord(desc, entityId)) {
        LogUtil::w(QStringLiteral("sync v2 conflict keepLocal: the record went while asking, entityType=")
            + entityType + QStringLiteral(" entityId=") + entityId);
        if (!conflictMutationId.isEmpty()) {
            co_await SyncV2PendingMutationDao::instance().deleteByMutationId(conflictMutationId);
        }
        co_return KeepLocalOutcome::NotSent;
    }
    // Sent now, it would reach the server before its parent and be refused.
    if (co_await conflictParentOnItsWay(desc, local, userId)) {
        co_return KeepLocalOutcome::WaitsForParent;
    }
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
    const std::optional<QJsonObject> before
        = conflictReplyObject(first, QStringLiteral("serverSnapshotBefore"));
    LogUtil::w(QStringLiteral("sync v2 resolve keepLocal resp: entityType=") + entityType
        + QStringLiteral(" entityId=") + entityId + QStringLiteral(" status=") + status
        + QStringLiteral(" appliedRev=") + QString::number(appliedRev) + QStringLiteral(" mutationId=")
        + mutationId);
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    if (isEffectivelyAppliedForResolution(appliedRev, status)) {
        if (!conflictMutationId.isEmpty()) {
            co_await store.deleteByMutationId(conflictMutationId);
        }
        co_await conflictMarkLocalResolvedApplied(desc, first, mutationId, entityId, local, userId);
        co_return KeepLocalOutcome::Applied;
    }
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

QCoro::Task<void> SyncConflictResolution::maybeResolveOneConflictAfterSync(qint64 userId)
{
    ConflictResolutionState &state = resolutionState();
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
    if (decoded.isEmpty()) {
        co_await store.deleteByMutationId(row.mutationId);
        co_return;
    }
    const QJsonObject server = SyncV2SnapshotNormalizer::normalize(decoded);
    const QJsonObject local = co_await buildLocalSnapshot(row.entityId, row.entityType);
    if (local.isEmpty()) {
        co_await store.deleteByMutationId(row.mutationId);
        co_return;
    }
    if (row.entityType == QLatin1String("todo_tag")) {
        QJsonValue named = server.value(QStringLiteral("todoTagsIndexId"));
        if (named.isUndefined() || named.isNull()) {
            named = server.value(QStringLiteral("todoTagIndexId"));
        }
        const QString namedId = SyncConflictDiffUtil::textForm(named).trimmed();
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
        QCoro::Task<bool> keep
            = resolveConflictByKeepingServer(row.entityId, row.entityType, server, userId, local);
        if (co_await keep) {
            co_await store.deleteByMutationId(row.mutationId);
            co_await conflictAskForDownload();
        }
        co_return;
    }
    diffs = co_await describeReferences(row.entityType, diffs, userId);

    const QString answered = row.mutationId + QLatin1Char('\n')
        + QString::number(SyncJson::asInt(server.value(QStringLiteral("serverRev"))));
    state.showing = true;
    bool settled = false;
    bool keepLocalFailed = false;
    try {
        std::optional<SyncConflictResolveAction> action;
        if (state.keepLocalAfterParents.contains(answered)) {
            action = SyncConflictResolveAction::keepLocal;
        } else {
            SyncConflictPrompter::Show show = state.prompter.show;
            action = co_await show(diffs, row.entityType, local, server);
        }
        resolutionState().keepLocalAfterParents.remove(answered);
        if (capture.shouldAbort()) {
            LogUtil::w(QStringLiteral("sync v2 conflict answer dropped: session changed, ")
                + conflictLogIds(userId, row));
        } else if (!action || *action == SyncConflictResolveAction::later) {
            // Put off: the row stays and is offered again at the end of the next run. Nothing is
            // frozen meanwhile: the record is left as it is, still waiting for the choice.
            LogUtil::d(QStringLiteral("sync v2 conflict put off: ") + conflictLogIds(userId, row));
        } else if (*action == SyncConflictResolveAction::keepServer) {
            QCoro::Task<bool> keep
                = resolveConflictByKeepingServer(row.entityId, row.entityType, server, userId, local);
            if (co_await keep) {
                co_await store.deleteByMutationId(row.mutationId);
                settled = true;
            }
        } else {
            QCoro::Task<KeepLocalOutcome> keep = resolveConflictByKeepingLocal(
                row.entityId, row.entityType, local, row.mutationId, server, userId);
            const KeepLocalOutcome outcome = co_await keep;
            settled = outcome == KeepLocalOutcome::Applied || outcome == KeepLocalOutcome::ConflictAgain;
            keepLocalFailed = outcome == KeepLocalOutcome::Failed;
            if (outcome == KeepLocalOutcome::WaitsForParent) {
                // The parent goes up first; this answer is carried out after that run.
                resolutionState().keepLocalAfterParents.insert(answered);
                SyncV2All::startPushTask();
            }
        }
    } catch (...) {
        resolutionState().showing = false;
        throw;
    }
    resolutionState().showing = false;
    if (keepLocalFailed) {
        ToastUtil::showWarning(QStringLiteral("保留本机版本未能同步，下次同步后会再次询问"));
    }
    if (settled) {
        co_await conflictAskForDownload();
    }
}

} // namespace tarnwick
