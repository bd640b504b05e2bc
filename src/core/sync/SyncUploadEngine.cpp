// The upload run of one record type: its mutations still in flight first, then its changed
// records in chunks (prepared, merged into their pending rows, marked in flight, sent, their
// results taken before the next chunk goes); the payloads; the warnings of failed requests.

#include "core/sync/SyncUploadEngine.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/net/DioManager.h"
#include "core/sync/SyncUploadInternal.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/toolkit/ToastUtil.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <limits>

namespace tarnwick {

namespace syncupload {

namespace {
const QString kMutatePath = QStringLiteral("/sync/v2/mutate");
constexpr qsizetype kUploadChunkSize = 50;
constexpr qint64 kWarningRepeatMs = 3000;

// --- the warnings ---
struct SyncWarningMemory
{
    qint64 atMs = std::numeric_limits<qint64>::min() / 2;
    QString text;
};

SyncWarningMemory &warningMemory(SyncUploadEngine::WarningKind kind)
{
    static std::array<SyncWarningMemory, 5> memories;
    return memories.at(static_cast<std::size_t>(kind));
}

// "（错误码：500，busy）" of a failed request: the code when above 0 and the trimmed message, or
// nothing when neither is there.
QString failureDetail(int code, const QString &message)
{
    QStringList details;
    if (code > 0) {
        details.append(QStringLiteral("错误码：") + QString::number(code));
    }
    if (!message.trimmed().isEmpty()) {
        details.append(message.trimmed());
    }
    return details.isEmpty()
        ? QString()
        : QStringLiteral("（") + details.join(QStringLiteral("，")) + QStringLiteral("）");
}

// Sends rows that are marked in flight, as they are stored, and takes the answers.
QCoro::Task<ChunkEnd> sendMarkedChunk(
    const SyncEntityDesc &desc, QList<SyncV2PendingMutation> rows, SyncUploadEngine::Run *run)
{
    if (rows.isEmpty()) {
        co_return ChunkEnd::Taken;
    }
    QJsonArray items;
    QHash<QString, SyncV2PendingMutation> sent;
    for (const SyncV2PendingMutation &row : rows) {
        QJsonObject item { { QStringLiteral("entity_type"), desc.entityType },
            { QStringLiteral("action"), row.action }, { QStringLiteral("mutation_id"), row.mutationId },
            { QStringLiteral("payload"), SyncV2PendingMutationDao::safeDecodePayloadJson(row.payloadJson) } };
        if (row.baseRev >= 1) {
            item.insert(QStringLiteral("base_rev"), row.baseRev);
        }
        items.append(item);
        sent.insert(row.mutationId, row);
    }
    QJsonObject body { { QStringLiteral("mutations"), items } };
    const BaseEntity<QList<QJsonObject>> reply = co_await DioManager::instance().requestJsonList<QJsonObject>(
        ApiMethod::POST, kMutatePath, std::move(body));
    if (run->capture.shouldAbort()) {
        // Signed out (or another user) while the request was out: nothing of it is applied.
        LogUtil::w(logHead(desc) + QStringLiteral("reply dropped: session changed, userId=")
            + QString::number(run->userId));
        co_return ChunkEnd::Aborted;
    }
    if (!reply.isSuccess()) {
        // The chunk stays as sent: the server may have applied it before the failure, so the
        // next run sends these mutations again unchanged and takes their answers then.
        LogUtil::d(QStringLiteral("sync v2 mutate(") + desc.entityType + QStringLiteral(") failed: ")
            + QString::number(reply.code) + QStringLiteral(", ") + reply.message);
        SyncUploadEngine::maybeShowWarning(SyncUploadEngine::WarningKind::RequestFailure,
            SyncUploadEngine::requestFailureWarning(desc.warningName, reply.code, reply.message));
        co_return ChunkEnd::Failed;
    }
    const QList<QJsonObject> results = reply.data.value_or(QList<QJsonObject> {});
    logResultsSummary(desc, results);
    co_await SyncUploadEngine::applyResults(desc, results, sent, run);
    co_return run->capture.shouldAbort() ? ChunkEnd::Aborted : ChunkEnd::Taken;
}

void logOrphans(const SyncEntityDesc &desc, const QStringList &orphans)
{
    for (const QString &orphan : orphans) {
        LogUtil::w(logHead(desc) + QStringLiteral("not sent, its record is gone: mutationId=") + orphan);
    }
}

QCoro::Task<ChunkEnd> sendInChunks(
    const SyncEntityDesc &desc, QList<SyncV2PendingMutation> rows, SyncUploadEngine::Run *run)
{
    for (qsizetype start = 0; start < rows.size(); start += kUploadChunkSize) {
        QStringList ids;
        for (const SyncV2PendingMutation &row : rows.mid(start, kUploadChunkSize)) {
            ids.append(row.mutationId);
        }
        QCoro::Task<SyncV2PendingMutationDao::MarkedChunk> marking
            = SyncV2PendingMutationDao::instance().markInFlight(std::move(ids), desc.table, desc.idField);
        SyncV2PendingMutationDao::MarkedChunk marked = co_await marking;
        logOrphans(desc, marked.orphans);
        const ChunkEnd end = co_await sendMarkedChunk(desc, std::move(marked.inFlight), run);
        if (end != ChunkEnd::Taken) {
            co_return end;
        }
    }
    co_return ChunkEnd::Taken;
}

// The record's mutation as it is to be merged into its pending row and sent (or it is settled
// here); none when it is not to be sent now.
QCoro::Task<std::optional<SyncV2PendingMutation>> prepareMutation(const SyncEntityDesc &desc,
    SyncRecord record, std::optional<SyncV2PendingMutation> refused, SyncUploadEngine::Run *run, bool *wrote)
{
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    const QString id = record.text(desc.idField);
    const qint64 state = record.integer("syncState");
    if (state != 0 && state != 1 && state != -1) {
        co_return std::nullopt;
    }
    if (refused) {
        if (!SyncUploadEngine::isLocalNewerThanSentPayload(
                record.integer("syncTime"), record.integer("version"), refused->payloadJson)) {
            // Still the change the user gave up: not sent, not asked about again. An intent made
            // without an edit (a task tagged with this tag) leaves nothing waiting beside it.
            QCoro::Task<void> dropping = dropPendingWhileAsRead(desc, record, run->userId);
            co_await dropping;
            co_return std::nullopt;
        }
        // Edited since: the refused change is superseded by the record as it is now.
        LogUtil::d(logHead(desc) + QStringLiteral("edited since its refusal, sent again: id=") + id);
        co_await store.deleteByMutationId(refused->mutationId);
    }
    // The payload is the record as read, a cleared flag included.
    const FieldMap asRead = record.map;
    if (record.integer("syncConflictState") == 1) {
        if (co_await store.hasConflictForEntity(id, desc.entityType, run->userId)) {
            co_return std::nullopt;
        }
        record.set("syncConflictState", qint64(0));
        co_await writeRecord(desc, record);
        *wrote = true;
    }
    if (record.dropped) {
        QCoro::Task<void> settling = settleDropped(desc, record, run->userId);
        co_await settling;
        *wrote = true;
        co_return std::nullopt;
    }
    const QString action = (!desc.alwaysUpsert && state == -1) ? kDelete : kUpsert;
    const QJsonObject payload = co_await SyncUploadEngine::buildPayload(desc, asRead, action, run->userId);
    const qint64 serverRev = record.integer("serverRev");
    SyncV2PendingMutation row;
    row.userId = run->userId;
    row.entityType = desc.entityType;
    row.entityId = id;
    row.action = action;
    row.baseRev = serverRev >= 1 ? serverRev : 0;
    row.payloadJson = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    co_return row;
}

// Merges the chunk's mutations into their pending rows and marks them in flight, in one
// transaction; gives the rows to send as they are stored.
QCoro::Task<QList<SyncV2PendingMutation>> mergeAndMarkChunk(
    const SyncEntityDesc &desc, QList<SyncV2PendingMutation> rows, const QString &deviceId)
{
    QList<SyncV2PendingMutationDao::Intent> intents;
    for (const SyncV2PendingMutation &row : rows) {
        std::optional<SyncV2PendingMutationDao::Intent> intent
            = SyncV2PendingMutationDao::Intent::make(row.action,
                row.baseRev >= 1 ? std::optional<qint64>(row.baseRev) : std::nullopt, deviceId, row.entityId,
                row.entityType, SyncV2PendingMutationDao::safeDecodePayloadJson(row.payloadJson), row.userId);
        if (intent) {
            intents.append(std::move(*intent));
        }
    }
    if (intents.isEmpty()) {
        co_return QList<SyncV2PendingMutation> {};
    }
    QCoro::Task<SyncV2PendingMutationDao::MarkedChunk> merging
        = SyncV2PendingMutationDao::instance().mergeAndMarkInFlight(std::move(intents), desc.table, desc.idField);
    const SyncV2PendingMutationDao::MarkedChunk marked = co_await merging;
    logOrphans(desc, marked.orphans);
    co_return marked.inFlight;
}
} // namespace

} // namespace syncupload

QString SyncUploadEngine::requestFailureWarning(const QString &warningName, int code, const QString &message)
{
    using namespace syncupload;
    return warningName + QStringLiteral("同步失败") + failureDetail(code, message)
        + QStringLiteral("，本地修改已保留，下次同步会自动重试");
}

QString SyncUploadEngine::downloadFailureWarning(int code, const QString &message)
{
    using namespace syncupload;
    return QStringLiteral("从云端同步失败") + failureDetail(code, message)
        + QStringLiteral("，下次同步会自动重试");
}

void SyncUploadEngine::maybeShowWarning(WarningKind kind, const QString &text)
{
    using namespace syncupload;
    if (text.isEmpty()) {
        return;
    }
    SyncWarningMemory &memory = warningMemory(kind);
    const qint64 now = Clock::instance().nowMs();
    if (now - memory.atMs < kWarningRepeatMs && memory.text == text) {
        return;
    }
    memory = { now, text };
    ToastUtil::showWarning(text);
}

QCoro::Task<QJsonObject> SyncUploadEngine::buildPayload(
    const SyncEntityDesc &desc, FieldMap record, QString action, qint64 userId)
{
    using namespace syncupload;
    switch (desc.payload) {
    case SyncEntityDesc::Payload::TodoTag:
        co_return SyncV2All::buildTodoTagMutationPayload(TodoTag::fromJson(record));
    case SyncEntityDesc::Payload::Todo: {
        const Todo todo = Todo::fromJson(record);
        QCoro::Task<QJsonObject> payload
            = SyncV2PendingIntentService::_buildTodoPayloadForIntent(action, todo, todo.todoIndexId, userId);
        co_return co_await payload;
    }
    case SyncEntityDesc::Payload::Whole:
        break;
    }
    co_return record.toJsonObject();
}

QCoro::Task<SyncUploadEngine::StepEnd> SyncUploadEngine::uploadType(const SyncEntityDesc &desc, Run *run)
{
    using namespace syncupload;
    // First the mutations whose result is still unknown, exactly as they were sent.
    const QList<SyncV2PendingMutation> unanswered = co_await inflightRows(run->userId, desc.entityType);
    const QList<SyncV2PendingMutation> inflight = inUploadOrder(desc, unanswered);
    bool touched = !inflight.isEmpty();
    if (!inflight.isEmpty()) {
        const ChunkEnd end = co_await sendInChunks(desc, inflight, run);
        if (end == ChunkEnd::Aborted) {
            co_return StepEnd::Aborted;
        }
        if (end == ChunkEnd::Failed) {
            co_return StepEnd::Done;
        }
    }

    QCoro::Task<void> sweeping = dropRowsNeverSent(desc, run->userId);
    co_await sweeping;

    QString sql = QStringLiteral("SELECT %1 FROM %2 r WHERE r.userId = ? AND (%3)")
                      .arg(recordColumns(desc), desc.table, desc.selectRule);
    if (desc.order == SyncEntityDesc::Order::ById) {
        sql += QStringLiteral(" ORDER BY r.id ASC");
    }
    QList<FieldValue> selectArgs { run->userId };
    const ResultSet selectedRows = co_await syncQuery(sql, std::move(selectArgs));
    const QList<SyncRecord> selected = decodeRecords(desc, selectedRows);
    if (desc.order == SyncEntityDesc::Order::CategoryDepth
        || desc.order == SyncEntityDesc::Order::TodoOrder) {
        LogUtil::d(logHead(desc).trimmed() + QStringLiteral(" pending=") + QString::number(selected.size()));
    }
    QList<FieldMap> ordered;
    ordered.reserve(selected.size());
    for (const SyncRecord &r : selected) {
        ordered.append(r.map);
    }
    if (desc.order == SyncEntityDesc::Order::CategoryDepth) {
        ordered = sortCategoriesByDepth(ordered);
    } else if (desc.order == SyncEntityDesc::Order::TodoOrder) {
        ordered = sortTodosForMutate(ordered);
    }

    // Records whose earlier mutation is still unanswered wait for that answer.
    QSet<QString> waiting;
    const QList<SyncV2PendingMutation> stillInflight = co_await inflightRows(run->userId, desc.entityType);
    for (const SyncV2PendingMutation &row : stillInflight) {
        waiting.insert(row.entityId);
    }
    // Changes refused for good or given up, by record: passed over until the record changes.
    QHash<QString, SyncV2PendingMutation> refused;
    const QStringList heldStates { kRefused, kGivenUp };
    for (const QString &state : heldStates) {
        QCoro::Task<QList<SyncV2PendingMutation>> reading = rowsInState(run->userId, desc.entityType, state);
        const QList<SyncV2PendingMutation> refusedRows = co_await reading;
        for (const SyncV2PendingMutation &row : refusedRows) {
            refused.insert(row.entityId, row);
        }
    }
    bool wrote = false;
    for (qsizetype start = 0; start < ordered.size(); start += kUploadChunkSize) {
        QStringList ids;
        const qsizetype end = std::min(ordered.size(), start + kUploadChunkSize);
        for (qsizetype i = start; i < end; ++i) {
            const QString id = ordered.at(i).value(desc.idField).text();
            if (!id.isEmpty() && !waiting.contains(id) && !isBackingOff(desc, run->userId, id)) {
                ids.append(id);
            }
        }
        if (ids.isEmpty()) {
            continue;
        }
        // The records as they are now (an edit may have come since the selection), in one read.
        QCoro::Task<QHash<QString, SyncRecord>> loading = loadRecords(desc, ids);
        const QHash<QString, SyncRecord> fresh = co_await loading;
        QList<SyncV2PendingMutation> prepared;
        QSet<QString> inThisChunk;
        for (const QString &id : ids) {
            const auto record = fresh.constFind(id);
            if (record == fresh.constEnd()) {
                continue;
            }
            // A change waits for its parent to reach the server (a deletion never does).
            const bool deletion = record->integer("syncState") == -1;
            if (!deletion
                && (record->waitsForParent
                    || (record->parentUnsent && !inThisChunk.contains(record->text(desc.parentField))))) {
                LogUtil::d(logHead(desc) + QStringLiteral("waits for its parent to reach the server: id=") + id);
                continue;
            }
            const auto refusal = refused.constFind(id);
            QCoro::Task<std::optional<SyncV2PendingMutation>> preparing = prepareMutation(desc, *record,
                refusal == refused.constEnd() ? std::nullopt : std::optional(*refusal), run, &wrote);
            if (const std::optional<SyncV2PendingMutation> row = co_await preparing) {
                prepared.append(*row);
                inThisChunk.insert(id);
            }
        }
        QCoro::Task<QList<SyncV2PendingMutation>> merging
            = mergeAndMarkChunk(desc, std::move(prepared), run->deviceId);
        const QList<SyncV2PendingMutation> rows = co_await merging;
        if (rows.isEmpty()) {
            continue;
        }
        touched = true;
        const ChunkEnd chunkEnd = co_await sendMarkedChunk(desc, rows, run);
        if (chunkEnd == ChunkEnd::Aborted) {
            co_return StepEnd::Aborted;
        }
        if (chunkEnd == ChunkEnd::Failed) {
            break;
        }
    }
    if (touched || wrote) {
        ChangeHub::instance().notify(desc.stream);
    }
    co_return StepEnd::Done;
}

void SyncUploadEngine::resetForTests()
{
    using namespace syncupload;
    backOffs().clear();
    for (const WarningKind kind : { WarningKind::Prerequisite, WarningKind::RequestFailure,
             WarningKind::DownloadFailure, WarningKind::DownloadStalled, WarningKind::DownloadError }) {
        warningMemory(kind) = {};
    }
}

} // namespace tarnwick
