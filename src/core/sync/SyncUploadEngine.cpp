// The upload run of one record type: its mutations still in flight first, then its changed
// records in chunks (prepared, merged into their pending rows, marked in flight, sent, their
// results taken before the next chunk goes); the payloads; the warnings of failed requests.

#include "core/sync/SyncUploadEngine.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/net/AccountRefreshTrigger.h"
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
        noteSessionReply(reply.code);
        // Also after the client's own toast of a reply it could not read: that one says what
        // went wrong, this one that the change is kept and goes up with the next sync.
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

// Sends the type's mutations whose answer is still unknown, exactly as they were sent, in
// chunks, parents first; each chunk is marked in flight again before it goes.
QCoro::Task<ChunkEnd> resendUnanswered(const SyncEntityDesc &desc, SyncUploadEngine::Run *run, bool *touched)
{
    QCoro::Task<QList<SyncV2PendingMutation>> reading = inflightRows(run->userId, desc.entityType);
    const QList<SyncV2PendingMutation> rows = inUploadOrder(desc, co_await reading);
    *touched = !rows.isEmpty();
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
    if (!SyncRecordRules::waitsForUpload(state)) {
        co_return std::nullopt;
    }
    if (refused) {
        if (!SyncRecordRules::isLocalNewerThanSentPayload(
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

// The ids of the user's records of the type that the upload sends, in upload order. Only what the
// order needs is read here: each chunk reads its records whole just before it is made, so an edit
// made while an earlier chunk was out is what goes.
QCoro::Task<QStringList> changedInUploadOrder(const SyncEntityDesc &desc, qint64 userId)
{
    QString columns = QStringLiteral("r.id, r.") + QString::fromLatin1(desc.idField);
    if (!desc.parentField.isEmpty()) {
        columns += QStringLiteral(", r.") + QString::fromLatin1(desc.parentField);
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 r WHERE r.userId = ? AND (%3)")
                      .arg(columns, desc.table, desc.selectRule);
    if (desc.order == SyncEntityDesc::Order::ById) {
        sql += QStringLiteral(" ORDER BY r.id ASC");
    }
    QList<FieldValue> args { userId };
    QCoro::Task<ResultSet> selecting = syncQuery(sql, std::move(args));
    const ResultSet rows = co_await selecting;
    QList<FieldMap> ordered;
    ordered.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        ordered.append(rows.rowMap(r));
    }
    if (desc.order == SyncEntityDesc::Order::CategoryDepth) {
        LogUtil::d(logHead(desc).trimmed() + QStringLiteral(" pending=") + QString::number(ordered.size()));
        ordered = SyncUploadEngine::sortCategoriesByDepth(ordered);
    } else if (desc.order == SyncEntityDesc::Order::TodoOrder) {
        LogUtil::d(logHead(desc).trimmed() + QStringLiteral(" pending=") + QString::number(ordered.size()));
        ordered = SyncUploadEngine::sortTodosForMutate(ordered);
    }
    QStringList ids;
    ids.reserve(ordered.size());
    for (const FieldMap &record : ordered) {
        if (const QString id = record.value(desc.idField).text(); !id.isEmpty()) {
            ids.append(id);
        }
    }
    co_return ids;
}

// What holds a record of the type back in this run, by record id.
struct HeldBack
{
    // An earlier mutation still unanswered: the record waits for that answer.
    QSet<QString> waiting;
    // A change refused for good or given up: passed over until the record changes.
    QHash<QString, SyncV2PendingMutation> refused;
};

QCoro::Task<HeldBack> heldBack(const SyncEntityDesc &desc, qint64 userId)
{
    HeldBack held;
    QCoro::Task<QList<SyncV2PendingMutation>> reading = inflightRows(userId, desc.entityType);
    const QList<SyncV2PendingMutation> unanswered = co_await reading;
    for (const SyncV2PendingMutation &row : unanswered) {
        held.waiting.insert(row.entityId);
    }
    const QStringList heldStates { kRefused, SyncRecordRules::kGivenUp };
    for (const QString &state : heldStates) {
        QCoro::Task<QList<SyncV2PendingMutation>> readingState = rowsInState(userId, desc.entityType, state);
        const QList<SyncV2PendingMutation> refusedRows = co_await readingState;
        for (const SyncV2PendingMutation &row : refusedRows) {
            held.refused.insert(row.entityId, row);
        }
    }
    co_return held;
}

// What a pass knows of a record before it cuts its chunks.
struct PassFlags
{
    qint64 syncState = 0;
    qint64 syncTime = 0;
    qint64 version = 0;
    bool dropped = false;
    bool waitsForParent = false;
    bool parentUnsent = false;
};

// The upload flags and edit stamps of the user's records of the type that the upload selects, by
// record id (the first row of an id, as loadRecords reads it), in one read.
QCoro::Task<QHash<QString, PassFlags>> readPassFlags(const SyncEntityDesc &desc, qint64 userId)
{
    const QString sql
        = QStringLiteral("SELECT r.%1 AS syncId, r.syncState, r.syncTime, r.version, %2 FROM %3 r "
                         "WHERE r.userId = ? AND (%4) ORDER BY r.id")
              .arg(QString::fromLatin1(desc.idField), uploadFlagColumns(desc), desc.table, desc.selectRule);
    QList<FieldValue> args { userId };
    QCoro::Task<ResultSet> selecting = syncQuery(sql, std::move(args));
    const ResultSet rows = co_await selecting;
    QHash<QString, PassFlags> flags;
    flags.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString id = rows.value(r, "syncId").text();
        if (flags.contains(id)) {
            continue;
        }
        flags.insert(id,
            PassFlags { rows.value(r, "syncState").integer(), rows.value(r, "syncTime").integer(),
                rows.value(r, "version").integer(), rows.value(r, "syncDropped").integer() == 1,
                rows.value(r, "syncWaits").integer() == 1,
                rows.value(r, "syncParentUnsent").integer() == 1 });
    }
    co_return flags;
}

// A pass's records cut into chunks: each chunk holds at most 50 records that go to the server;
// the records settled here without a request (their drop rule holds, or the change given up or
// refused is still what they hold) ride along without taking a place.
QList<QStringList> cutChunks(const QStringList &ready, const QSet<QString> &settledHere)
{
    QList<QStringList> chunks;
    QStringList chunk;
    qsizetype going = 0;
    for (const QString &id : ready) {
        chunk.append(id);
        if (!settledHere.contains(id) && ++going == kUploadChunkSize) {
            chunks.append(std::exchange(chunk, {}));
            going = 0;
        }
    }
    if (!chunk.isEmpty()) {
        chunks.append(chunk);
    }
    return chunks;
}

// Whether a change of the record `id` (in `syncState`) waits for its parent to reach the server,
// by what its upload rules say of its parents: one of an earlier type that failed to go
// (`waitsForParent`) or one of its own type still to go (`parentUnsent`), which a further pass
// takes (`waiting` gets it). A deletion never waits. Never in the same request as its parent: a
// parent refused there (and given up) would leave the child stored, or refused in turn, under a
// record the server never had.
bool waitsForItsParent(const SyncEntityDesc &desc, const QString &id, qint64 syncState, bool waitsForParent,
    bool parentUnsent, QStringList *waiting)
{
    if (syncState == -1 || !(waitsForParent || parentUnsent)) {
        return false;
    }
    LogUtil::d(logHead(desc) + QStringLiteral("waits for its parent to reach the server: id=") + id);
    if (parentUnsent) {
        waiting->append(id);
    }
    return true;
}

// The records of `ordered` that one pass takes, in upload order, before any chunk is cut, so that
// every request of a pass is full: a record whose parent of its own type has not reached the server
// goes to `waiting` (a further pass takes it once the parent is there); one whose parent of an
// earlier type failed to go, one whose earlier mutation is still unanswered, and one whose retried
// refusal waits its while (unless the user asked for this run and did not answer it in this run)
// wait for a later run. A deletion
// never waits for a parent. `settledHere` gets the records that go without a request.
QStringList readyInPass(const SyncEntityDesc &desc, const QHash<QString, PassFlags> &flags,
    const HeldBack &held, const SyncUploadEngine::Run *run, const QStringList &ordered, QStringList *waiting,
    QSet<QString> *settledHere)
{
    QStringList ready;
    for (const QString &id : ordered) {
        const auto f = flags.constFind(id);
        if (f == flags.constEnd() || held.waiting.contains(id)) {
            continue;
        }
        if (waitsForItsParent(desc, id, f->syncState, f->waitsForParent, f->parentUnsent, waiting)) {
            continue;
        }
        // The sync the user asks for passes over the wait, but not for a change answered in it.
        const bool waits = !run->userAsked || run->answeredHere(desc.entityType, id);
        if (waits && isBackingOff(desc, run->userId, id, f->syncTime, f->version)) {
            continue;
        }
        const auto refusal = held.refused.constFind(id);
        if (f->dropped
            || (refusal != held.refused.constEnd()
                && !SyncRecordRules::isLocalNewerThanSentPayload(
                    f->syncTime, f->version, refusal->payloadJson))) {
            settledHere->insert(id);
        }
        ready.append(id);
    }
    return ready;
}

// One chunk of records: read as they are now (an edit may have come since the selection), in one
// read; their mutations prepared, merged into their pending rows and marked in flight. Gives the
// rows to send; the ids of records that wait for a parent of their own type go to `waiting`.
QCoro::Task<QList<SyncV2PendingMutation>> prepareChunk(const SyncEntityDesc &desc, QStringList ids,
    const HeldBack *held, SyncUploadEngine::Run *run, bool *wrote, QStringList *waiting)
{
    QCoro::Task<QHash<QString, SyncRecord>> loading = loadRecords(desc, ids);
    const QHash<QString, SyncRecord> fresh = co_await loading;
    QList<SyncV2PendingMutation> prepared;
    for (const QString &id : std::as_const(ids)) {
        const auto record = fresh.constFind(id);
        if (record == fresh.constEnd()) {
            continue;
        }
        // The pass took the records that wait for a parent out before it cut its chunks; this
        // catches a record moved under a new parent since.
        if (waitsForItsParent(desc, id, record->integer("syncState"), record->waitsForParent,
                record->parentUnsent, waiting)) {
            continue;
        }
        const auto refusal = held->refused.constFind(id);
        QCoro::Task<std::optional<SyncV2PendingMutation>> preparing = prepareMutation(desc, *record,
            refusal == held->refused.constEnd() ? std::nullopt : std::optional(*refusal), run, wrote);
        if (const std::optional<SyncV2PendingMutation> row = co_await preparing) {
            prepared.append(*row);
        }
    }
    QCoro::Task<QList<SyncV2PendingMutation>> merging
        = mergeAndMarkChunk(desc, std::move(prepared), run->deviceId);
    co_return co_await merging;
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
    bool touched = false;
    const ChunkEnd resent = co_await resendUnanswered(desc, run, &touched);
    if (resent == ChunkEnd::Aborted) {
        co_return StepEnd::Aborted;
    }
    if (resent == ChunkEnd::Failed) {
        co_return StepEnd::Done;
    }
    QCoro::Task<void> sweeping = dropRowsNeverSent(desc, run->userId);
    co_await sweeping;
    QCoro::Task<QStringList> selecting = changedInUploadOrder(desc, run->userId);
    bool wrote = false;
    // Every pending parent goes before its pending children, never in the same request: a child
    // waits for its parent's answer, and goes in a further pass of this run once the parent is on
    // the server (or, given up, no longer its parent). Each pass takes out what waits before it cuts
    // its chunks, so a tree goes in one pass per level of full requests. A pass that sent nothing
    // ends the run's work for the type: what still waits, waits for a later run.
    QStringList ordered = co_await selecting;
    for (bool more = true; more && !ordered.isEmpty();) {
        more = false;
        QCoro::Task<HeldBack> holding = heldBack(desc, run->userId);
        const HeldBack held = co_await holding;
        QCoro::Task<QHash<QString, PassFlags>> flagging = readPassFlags(desc, run->userId);
        const QHash<QString, PassFlags> flags = co_await flagging;
        QStringList waiting;
        QSet<QString> settledHere;
        const QStringList ready = readyInPass(desc, flags, held, run, ordered, &waiting, &settledHere);
        bool sent = false;
        for (QStringList ids : cutChunks(ready, settledHere)) {
            QCoro::Task<QList<SyncV2PendingMutation>> preparing
                = prepareChunk(desc, std::move(ids), &held, run, &wrote, &waiting);
            const QList<SyncV2PendingMutation> rows = co_await preparing;
            if (rows.isEmpty()) {
                continue;
            }
            touched = true;
            sent = true;
            const ChunkEnd chunkEnd = co_await sendMarkedChunk(desc, rows, run);
            if (chunkEnd == ChunkEnd::Aborted) {
                co_return StepEnd::Aborted;
            }
            if (chunkEnd == ChunkEnd::Failed) {
                waiting.clear();
                break;
            }
        }
        more = sent && !waiting.isEmpty();
        // The next pass keeps the upload order.
        const QSet<QString> next(waiting.cbegin(), waiting.cend());
        QStringList nextOrdered;
        for (const QString &id : std::as_const(ordered)) {
            if (next.contains(id)) {
                nextOrdered.append(id);
            }
        }
        ordered = nextOrdered;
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
