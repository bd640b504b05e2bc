#include "core/sync/SyncUploadEngine.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"
#include "core/model/RecordDecodeError.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/net/DioManager.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingIntentService.h"
#include "core/sync/SyncV2SnapshotNormalizer.h"
#include "core/toolkit/ToastUtil.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace tarnwick {

namespace {
const QString kMutatePath = QStringLiteral("/sync/v2/mutate");
constexpr qsizetype kUploadChunkSize = 50;
constexpr qint64 kWarningRepeatMs = 3000;
constexpr qint64 kFirstBackOffMs = 60 * 1000;
constexpr qint64 kLongestBackOffMs = 60 * 60 * 1000;
const QString kInflight = QStringLiteral("inflight");
const QString kRefused = QStringLiteral("refused");
const QString kUpsert = QStringLiteral("upsert");
const QString kDelete = QStringLiteral("delete");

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

QString logHead(const SyncEntityDesc &desc)
{
    return QStringLiteral("sync v2 mutate(") + desc.entityType + QStringLiteral(") ");
}

// --- reading results ---
QString resultText(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return {};
    }
    if (!v.isString()) {
        throw SyncResultShapeError(QStringLiteral("\"%1\" is not text").arg(key));
    }
    return v.toString();
}

std::optional<QJsonObject> resultObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    if (!v.isObject()) {
        throw SyncResultShapeError(QStringLiteral("\"%1\" is not an object").arg(key));
    }
    return v.toObject();
}

// A snapshot's integer: none when absent or null; anything but a whole number is an error.
std::optional<qint64> snapshotInteger(const QJsonObject &snapshot, const QString &key)
{
    const QJsonValue v = snapshot.value(key);
    if (v.isUndefined() || v.isNull()) {
        return std::nullopt;
    }
    constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(kNotWhole);
    if (!v.isDouble() || n == kNotWhole) {
        throw SyncResultShapeError(QStringLiteral("snapshot \"%1\" is not an integer").arg(key));
    }
    return n;
}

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

MutationResult readResult(const QJsonObject &object)
{
    MutationResult r;
    r.raw = object;
    r.mutationId = resultText(object, QStringLiteral("mutation_id"));
    r.status = resultText(object, QStringLiteral("status"));
    r.appliedRev = SyncJson::asInt(object.value(QStringLiteral("applied_rev")), 0);
    r.client = resultObject(object, QStringLiteral("clientAppliedSnapshot"));
    r.server = resultObject(object, QStringLiteral("serverSnapshotBefore"));
    r.errorCode = SyncJson::asInt(object.value(QStringLiteral("error_code")), 0);
    r.errorMessage = resultText(object, QStringLiteral("error_message"));
    return r;
}

// The record id a snapshot names under the first of `keys` present; empty when none is.
QString namedId(const std::optional<QJsonObject> &snapshot, const QStringList &keys)
{
    if (!snapshot) {
        return {};
    }
    for (const QString &key : keys) {
        const QString id = resultText(*snapshot, key);
        if (snapshot->contains(key) && !snapshot->value(key).isNull()) {
            return id;
        }
    }
    return {};
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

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

QString recordColumns(const SyncEntityDesc &desc)
{
    const auto flag = [](const QString &rule) { return rule.isEmpty() ? QStringLiteral("0") : rule; };
    return QStringLiteral("r.*, CASE WHEN (%1) THEN 1 ELSE 0 END AS syncDropped, CASE WHEN (%2) THEN 1 ELSE 0 "
                          "END AS syncWaits, CASE WHEN (%3) THEN 1 ELSE 0 END AS syncParentUnsent")
        .arg(flag(desc.dropRule), flag(desc.parentWaitRule), flag(desc.parentUnsentRule));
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

// Removes the row as `writeRecord` writes it: only while it is as it was read. A row edited since
// (a deletion undone, a record brought back) stays, and its edit is uploaded next.
QCoro::Task<void> removeRecord(const SyncEntityDesc &desc, SyncRecord record)
{
    const FieldValue rowId = record.map.value(QByteArrayView("id"));
    QCoro::Task<int> task = DaoSupport::remove(desc.table, QStringLiteral("id = ? AND syncTime = ? AND version = ?"),
        { rowId, record.readSyncTime, record.readVersion });
    if (co_await task == 0) {
        logKeptEdit(desc, record);
    }
}

// --- pending rows the store's interface does not list ---
// The user's mutations of one type in `state`, oldest first: those sent whose result is not
// known yet ("inflight"), or the changes the server refused and the user gave up ("refused").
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

// Rows waiting (pending, or refused and given up) that the upload would never send: their record
// is gone, or it is no longer one its type's upload sends (in step with the server, a confirmed
// deletion, sample data). An intent queues a row whatever the record's state (tagging a task
// queues its tags, changed or not), and a settled conflict or a download can put a record in
// step while a row still stands for it. Each is dropped here with its reason in the log, in one
// transaction with the check, so a row whose record is edited meanwhile stays.
QCoro::Task<void> dropRowsNeverSent(const SyncEntityDesc &desc, qint64 userId)
{
    const QString where = QStringLiteral(
        "p.userId = ? AND p.entityType = ? AND p.state IN ('pending', 'refused') AND NOT EXISTS "
        "(SELECT 1 FROM %1 r WHERE r.%2 = p.entityId AND r.userId = p.userId AND (%3))")
                              .arg(desc.table, QString::fromLatin1(desc.idField), desc.selectRule);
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

// --- back-off of mutations the server refused and the user (or the default) retries ---
struct SyncBackOff
{
    int failures = 0;
    qint64 nextAttemptMs = 0;
};

QHash<QString, SyncBackOff> &backOffs()
{
    static QHash<QString, SyncBackOff> map;
    return map;
}

QString backOffKey(const SyncEntityDesc &desc, qint64 userId, const QString &id)
{
    return desc.entityType + QLatin1Char(':') + QString::number(userId) + QLatin1Char(':') + id;
}

bool isBackingOff(const SyncEntityDesc &desc, qint64 userId, const QString &id)
{
    const auto it = backOffs().constFind(backOffKey(desc, userId, id));
    return it != backOffs().constEnd() && Clock::instance().nowMs() < it->nextAttemptMs;
}

void backOff(const SyncEntityDesc &desc, qint64 userId, const QString &id)
{
    SyncBackOff &b = backOffs()[backOffKey(desc, userId, id)];
    b.failures += 1;
    const qint64 delay = std::min(kLongestBackOffMs, kFirstBackOffMs << std::min(b.failures - 1, 10));
    b.nextAttemptMs = Clock::instance().nowMs() + delay;
}

void forgetBackOff(const SyncEntityDesc &desc, qint64 userId, const QString &id)
{
    backOffs().remove(backOffKey(desc, userId, id));
}

// --- the local record newer than what was sent ---
bool isLocalNewerThanSentPayload(qint64 syncTime, qint64 version, const QString &payloadJson)
{
    const QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(payloadJson);
    const qint64 sentTime = SyncJson::asInt(payload.value(QStringLiteral("syncTime")),
        SyncJson::asInt(payload.value(QStringLiteral("sync_time")), 0));
    const qint64 sentVersion = SyncJson::asInt(payload.value(QStringLiteral("version")), 0);
    return syncTime > sentTime || version > sentVersion;
}

void logResultsSummary(const SyncEntityDesc &desc, const QList<QJsonObject> &results)
{
    if (results.isEmpty()) {
        return;
    }
    QStringList order;
    QHash<QString, int> counts;
    const QJsonObject *conflict = nullptr;
    const QJsonObject *error = nullptr;
    for (const QJsonObject &r : results) {
        const QString status = r.value(QStringLiteral("status")).toString();
        if (!counts.contains(status)) {
            order.append(status);
        }
        counts[status] += 1;
        if (!conflict && status == QStringLiteral("conflict")) {
            conflict = &r;
        }
        if (!error && status == QStringLiteral("error")) {
            error = &r;
        }
    }
    QStringList parts;
    for (const QString &status : order) {
        parts.append(status + QStringLiteral(": ") + QString::number(counts.value(status)));
    }
    LogUtil::d(
        logHead(desc) + QStringLiteral("summary: {") + parts.join(QStringLiteral(", ")) + QLatin1Char('}'));
    if (conflict) {
        LogUtil::w(logHead(desc) + QStringLiteral("conflict: mutationId=")
            + conflict->value(QStringLiteral("mutation_id")).toString());
    }
    if (error) {
        LogUtil::e(logHead(desc) + QStringLiteral("error: mutationId=")
            + error->value(QStringLiteral("mutation_id")).toString() + QStringLiteral(", errorCode=")
            + error->value(QStringLiteral("error_code")).toVariant().toString()
            + QStringLiteral(", errorMessage=") + error->value(QStringLiteral("error_message")).toString());
    }
}

// --- what a result does ---
struct ResultScope
{
    const SyncEntityDesc &desc;
    SyncUploadEngine::Run *run;
    MutationResult result;
    SyncV2PendingMutation row;
    SyncRecord record;
};

// The record was edited here after the answered mutation was made (while its request was out):
// that edit is not on the server yet, so the answer must not be written over it.
bool editedSinceSent(const ResultScope *s)
{
    return isLocalNewerThanSentPayload(s->record.integer("syncTime"), s->record.integer("version"), s->row.payloadJson);
}

QString reasonLine(const QString &message)
{
    return message.isEmpty() ? QString() : QStringLiteral("原因：") + message + QLatin1Char('\n');
}

// The user gave a failed change up (or the server refused it for good): the change stays on
// this device as it is, and the record keeps its sync state, so it still counts as not sent
// (the server holds something else). Its mutation is kept as refused: the upload passes the
// record over, and the same refusal is not asked about again, until the record is edited; then
// the edit goes up as a new mutation.
QCoro::Task<void> settleRefused(ResultScope *s)
{
    forgetBackOff(s->desc, s->run->userId, s->row.entityId);
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    if (s->record.integer("syncState") == -2) {
        co_await store.deleteByMutationId(s->row.mutationId);
        co_return; // a deletion settled by an earlier answer stays settled
    }
    // An edit made while the refused change was out is not what the user gave up: it goes up next.
    if (editedSinceSent(s)) {
        co_await store.deleteByMutationId(s->row.mutationId);
        logKeptEdit(s->desc, s->record);
        s->run->repush = true;
        co_return;
    }
    co_await store.setRefused(s->row.mutationId);
}

// Sends the mutation again at the next run as the payload without `keys`, unchanged by later
// merges (it is kept in flight), for a change the server refused only in part.
QCoro::Task<void> resendWithout(ResultScope *s, QStringList keys)
{
    QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(s->row.payloadJson);
    for (const QString &key : keys) {
        payload.remove(key);
    }
    SyncV2PendingMutationDao &store = SyncV2PendingMutationDao::instance();
    co_await store.updatePayloadAndState(s->row.mutationId, payload);
    QStringList resent { s->row.mutationId };
    co_await store.setStateByMutationIds(std::move(resent));
    s->run->repush = true;
}

QCoro::Task<void> showNotice(ResultScope *s, SyncDialogRequest request, QString noUiWarning)
{
    const std::optional<bool> answer = co_await SyncUploadUi::ask(std::move(request));
    if (!answer) {
        LogUtil::w(logHead(s->desc) + noUiWarning + QStringLiteral(" without UI context: mutationId=")
            + s->row.mutationId + QStringLiteral(", errorMessage=") + s->result.errorMessage);
    }
}

QCoro::Task<void> applyCategoryMoveRefused(ResultScope *s)
{
    const std::optional<QJsonObject> &server = s->result.server;
    // An empty snapshot names no parent: nothing is restored (the category never becomes a root
    // by accident).
    const bool known = server && !server->isEmpty();
    QString serverParent;
    if (known) {
        const QString key = server->contains(QStringLiteral("parent_index_id"))
            ? QStringLiteral("parent_index_id")
            : QStringLiteral("parentIndexId");
        serverParent = server->value(key).toVariant().toString().trimmed();
    }
    // A place chosen here since the move was sent goes up next, and is not undone.
    const bool restored = known && s->record.text("parentIndexId") != serverParent && !editedSinceSent(s);
    if (restored) {
        SyncRecord record = s->record;
        record.set("parentIndexId", serverParent);
        co_await writeRecord(s->desc, record);
    }
    // The other changes still go, without the move.
    QStringList moveKeys { QStringLiteral("parentIndexId"), QStringLiteral("parent_index_id") };
    co_await resendWithout(s, std::move(moveKeys));
    SyncDialogRequest notice { QStringLiteral("分类移动无法同步"), QStringLiteral("不支持跨清单移动分类。"),
        reasonLine(s->result.errorMessage)
            + (restored ? QStringLiteral("已为您恢复到原位置，其它修改会继续同步。")
                        : QStringLiteral("该移动无法同步，其它修改会继续同步。")),
        QStringLiteral("知道了"), QString() };
    co_await showNotice(s, std::move(notice), QStringLiteral("rejected by 40205"));
}

QCoro::Task<void> applyCategoryRefused(ResultScope *s)
{
    const std::optional<QJsonObject> &server = s->result.server;
    const bool serverKeepsIt = server && !server->isEmpty()
        && SyncJson::asInt(server->value(QStringLiteral("syncState")), 100) != -1;
    // Only a refused deletion: a change refused while the category was deleted here since (its
    // request out) leaves that deletion to go up next.
    if (s->row.action == kDelete && s->record.integer("syncState") == -1 && serverKeepsIt) {
        // A refused deletion (a shared root only its creator may delete) leaves the category on
        // the server: its version comes back here, where a tombstone would hide it for good.
        forgetBackOff(s->desc, s->run->userId, s->row.entityId);
        co_await SyncV2PendingMutationDao::instance().deleteByMutationId(s->row.mutationId);
        const QJsonObject local
            = co_await SyncConflictResolution::buildLocalSnapshot(s->row.entityId, s->desc.entityType);
        co_await SyncConflictResolution::resolveConflictByKeepingServer(s->row.entityId, s->desc.entityType,
            SyncV2SnapshotNormalizer::normalize(*server), s->run->userId, local);
    } else {
        co_await settleRefused(s);
    }
    SyncDialogRequest notice { QStringLiteral("分类同步异常"),
        QStringLiteral("「") + s->record.text("title") + QStringLiteral("」同步失败：")
            + s->result.errorMessage,
        QStringLiteral("请尝试将该分类移到其它位置。"), QStringLiteral("知道了"), QString() };
    co_await showNotice(s, std::move(notice), QStringLiteral("rejected by 40202"));
}

QCoro::Task<void> applyTodoMoveRefused(ResultScope *s)
{
    const std::optional<QJsonObject> &server = s->result.server;
    QString serverCategory;
    // An empty category in the server's record is the inbox, a place as good as any: the task is
    // put back there too, or it would stay elsewhere here while the server keeps it in the inbox,
    // marked as in step once the rest of the change is applied.
    bool known = false;
    if (server && !server->isEmpty()) {
        const QString key = server->contains(QStringLiteral("category_index_id"))
            ? QStringLiteral("category_index_id")
            : QStringLiteral("categoryIndexId");
        known = server->contains(key);
        serverCategory = server->value(key).toVariant().toString().trimmed();
    }
    // A place chosen here since the move was sent goes up next, and is not undone.
    const bool edited = editedSinceSent(s);
    if (known && serverCategory != s->record.text("categoryIndexId") && !edited) {
        SyncRecord record = s->record;
        record.set("categoryIndexId", serverCategory);
        co_await writeRecord(s->desc, record);
    }
    QStringList moveKeys { QStringLiteral("categoryIndexId"), QStringLiteral("category_index_id") };
    co_await resendWithout(s, std::move(moveKeys));
    SyncDialogRequest notice { QStringLiteral("无法同步移动"),
        QStringLiteral("不支持跨清单移动待办（root 不一致）。"),
        reasonLine(s->result.errorMessage)
            + (!known || edited
                    ? QStringLiteral(
                        "该移动无法同步，其它修改会继续同步。请把待办移回原清单，或在目标清单新建/"
                        "复制后删除原待办。")
                    : QStringLiteral(
                        "已为你恢复到原清单，其它修改会继续同步。若需要移动到目标清单，请在目标清单内"
                        "新建/复制该待办。")),
        QStringLiteral("知道了"), QString() };
    co_await showNotice(s, std::move(notice), QStringLiteral("rejected by 40112"));
}

QCoro::Task<void> applyTodoAssignRefused(ResultScope *s)
{
    // An assignee chosen here since the refused one was sent is not what was refused: it stays,
    // and goes up next. Choosing the same person again is a new choice too: its edit waits in a
    // pending row of its own, which carries the assignment.
    const QJsonValue refused
        = SyncV2PendingMutationDao::safeDecodePayloadJson(s->row.payloadJson).value(QStringLiteral("assignedToUserId"));
    bool reassigned = editedSinceSent(s) && !refused.isUndefined()
        && SyncJson::asInt(refused, s->record.integer("assignedToUserId")) != s->record.integer("assignedToUserId");
    if (!reassigned && editedSinceSent(s)) {
        const std::optional<SyncV2PendingMutation> later = co_await SyncV2PendingMutationDao::instance()
            .queryPendingByEntity(s->row.entityId, s->desc.entityType, s->run->userId);
        reassigned = later && later->mutationId != s->row.mutationId
            && SyncV2PendingMutationDao::safeDecodePayloadJson(later->payloadJson)
                   .contains(QStringLiteral("assignedToUserId"));
    }
    QStringList assignKeys { QStringLiteral("assignedToUserId") };
    co_await resendWithout(s, std::move(assignKeys));
    SyncDialogRequest question { QStringLiteral("无法指派"),
        QStringLiteral("你不是创建者，指派未同步成功。是否取消指派？"),
        reasonLine(s->result.errorMessage) + QStringLiteral("取消指派后，仍会继续同步你对其它内容的修改。"),
        QStringLiteral("取消指派"), QStringLiteral("稍后") };
    const std::optional<bool> answer = co_await SyncUploadUi::ask(std::move(question));
    if ((answer && !*answer) || reassigned) {
        co_return;
    }
    // Withdraw the assignment here: the server's, or none.
    SyncRecord record = s->record;
    const std::optional<QJsonObject> &server = s->result.server;
    const bool known = server && !server->isEmpty();
    const std::pair<QByteArray, QStringList> trio[] = {
        { "assignedToUserId", { QStringLiteral("assigned_to_user_id"), QStringLiteral("assignedToUserId") } },
        { "assignedByUserId", { QStringLiteral("assigned_by_user_id"), QStringLiteral("assignedByUserId") } },
        { "assignedTime", { QStringLiteral("assigned_time"), QStringLiteral("assignedTime") } },
    };
    for (const auto &[field, keys] : trio) {
        qint64 value = 0;
        if (known) {
            value = record.integer(field);
            for (const QString &key : keys) {
                if (server->contains(key)) {
                    value = SyncJson::asInt(server->value(key), value);
                    break;
                }
            }
        }
        record.set(field, value);
    }
    co_await writeRecord(s->desc, record);
}

QCoro::Task<void> applyError(ResultScope *s)
{
    const QString &type = s->desc.entityType;
    const qint64 code = s->result.errorCode;
    if (SyncUploadUi::isUserAway()) {
        // The window is hidden (in the tray): a question would hold every later run until it is
        // opened. The refusal comes back at a later run, as a conflict does.
        LogUtil::d(logHead(s->desc) + QStringLiteral("refusal left for a later run, no window to ask: mutationId=")
            + s->row.mutationId + QStringLiteral(", errorCode=") + QString::number(code));
        co_await SyncV2PendingMutationDao::instance().rollbackInflightToPending(s->row.mutationId);
        co_return;
    }
    if (type == QStringLiteral("category") && code == 40205) {
        co_await applyCategoryMoveRefused(s);
        co_return;
    }
    if (type == QStringLiteral("category") && code == 40202) {
        co_await applyCategoryRefused(s);
        co_return;
    }
    if (type == QStringLiteral("todo") && code == 40112) {
        co_await applyTodoMoveRefused(s);
        co_return;
    }
    if (type == QStringLiteral("todo") && code == 40116) {
        co_await applyTodoAssignRefused(s);
        co_return;
    }
    const QString label = s->desc.dialogLabel;
    SyncDialogRequest question { label + QStringLiteral("同步失败"),
        s->result.errorMessage.isEmpty() ? QStringLiteral("错误码：") + QString::number(code)
                                         : s->result.errorMessage,
        QStringLiteral("选择「重试」将在下次同步时重新尝试；选择「放弃」将不再上传本次修改，它仍保留在本设备上，直到下次编辑时再同步。"),
        QStringLiteral("重试"), QStringLiteral("放弃") };
    const std::optional<bool> answer = co_await SyncUploadUi::ask(std::move(question));
    if (!answer) {
        LogUtil::w(QStringLiteral("sync v2 mutate(") + label
            + QStringLiteral(") error without UI: mutationId=") + s->row.mutationId
            + QStringLiteral(", code=") + QString::number(code) + QStringLiteral(", msg=")
            + s->result.errorMessage);
    }
    if (answer.value_or(true)) {
        // Retried, but not on every run: the record waits a growing while first.
        backOff(s->desc, s->run->userId, s->row.entityId);
        co_await SyncV2PendingMutationDao::instance().rollbackInflightToPending(s->row.mutationId);
    } else {
        co_await settleRefused(s);
    }
    LogUtil::d(logHead(s->desc) + QStringLiteral("error: resp=") + compactJson(s->result.raw));
}

// An applied mutation, settled: the record as it is to be stored (or removed) and the pending
// row that goes with it.
struct AppliedSettle
{
    SyncRecord record;
    bool remove = false;
    QString mutationId;
    QString entityId;
};

AppliedSettle settleForApplied(const ResultScope &s)
{
    SyncRecord record = s.record;
    const qint64 rev = s.result.appliedRev >= 1 ? s.result.appliedRev : record.integer("serverRev");
    // A deletion already confirmed (-2) counts too: its mutation is answered again when the
    // pending row outlived the first answer, and that answer must not bring the record back.
    const qint64 localState = record.integer("syncState");
    const bool deletedHere = localState == -1 || localState == -2;
    // A duplicate repeats the answer to this id's first delivery. A row whose reply was lost is
    // sent again under its id with what the record holds by then, so the first delivery may have
    // been an older version: an upsert (its snapshot says so) before this deletion, or an older
    // edit. What is here then never reached the server; it stays unsent and goes again under a
    // new id, on top of the revision the first delivery made.
    const bool duplicate = s.result.status == QStringLiteral("duplicate");
    const std::optional<QJsonObject> &first = s.result.client;
    const bool firstWasUpsert = duplicate && first && !first->isEmpty();
    bool newerThanFirst = false;
    if (firstWasUpsert && !deletedHere) {
        const std::optional<qint64> firstTime = snapshotInteger(*first, QStringLiteral("syncTime"));
        const std::optional<qint64> firstVersion = snapshotInteger(*first, QStringLiteral("version"));
        newerThanFirst = (firstTime && record.integer("syncTime") > *firstTime)
            || (firstVersion && record.integer("version") > *firstVersion);
    }
    // A deletion the server applied is confirmed, whatever snapshot came with it (a delete
    // answered with a snapshot would otherwise be resent for ever).
    const bool deletionConfirmed = deletedHere && s.row.action == kDelete && !firstWasUpsert;
    const bool keepLocal = !deletionConfirmed
        && (deletedHere || newerThanFirst
            || isLocalNewerThanSentPayload(
                record.integer("syncTime"), record.integer("version"), s.row.payloadJson));
    if (duplicate && keepLocal) {
        if (localState == -2) {
            record.set("syncState", qint64(-1)); // not confirmed after all: sent again
        }
        s.run->repush = true;
    }
    if (deletionConfirmed && !s.desc.keepsTombstone) {
        return { record, true, s.row.mutationId, s.row.entityId };
    }
    record.set("serverRev", rev);
    record.set("syncConflictState", qint64(0));
    if (deletionConfirmed) {
        record.set("syncState", qint64(-2));
    } else if (!keepLocal) {
        record.set("syncState", qint64(100));
        if (const std::optional<QJsonObject> &client = s.result.client) {
            const std::pair<QByteArray, QString> fields[]
                = { { "syncTime", QStringLiteral("syncTime") }, { "version", QStringLiteral("version") },
                      { "lastModifiedBy", QStringLiteral("last_modified_by") } };
            for (const auto &[field, key] : fields) {
                if (const std::optional<qint64> v = snapshotInteger(*client, key)) {
                    record.set(field, *v);
                }
            }
            for (const QByteArray &field : s.desc.appliedFields) {
                if (const std::optional<qint64> v = snapshotInteger(*client, QString::fromLatin1(field))) {
                    record.set(field, *v);
                }
            }
            const QString deviceKey = QStringLiteral("last_modified_device_id");
            if (client->contains(deviceKey) && !client->value(deviceKey).isNull()) {
                record.set("lastModifiedDeviceId", resultText(*client, deviceKey));
            }
        }
    }
    return { record, false, s.row.mutationId, s.row.entityId };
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
    std::function<QList<int>(SqlConnection &)> job = [table = desc.table, settles](SqlConnection &c) {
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

QCoro::Task<void> applyApplied(ResultScope *s)
{
    QList<AppliedSettle> settles;
    settles.append(settleForApplied(*s));
    QCoro::Task<void> committing = commitApplied(s->desc, s->run->userId, std::move(settles));
    co_await committing;
}

QCoro::Task<void> applyConflict(ResultScope *s)
{
    SyncRecord record = s->record;
    const std::optional<QJsonObject> &server = s->result.server;
    if (server && !server->isEmpty()) {
        record.set("syncConflictState", qint64(1));
        co_await writeRecord(s->desc, record);
        co_await SyncV2PendingMutationDao::instance().setConflictSnapshot(
            s->row.entityId, s->desc.entityType, s->row.mutationId, *server, s->run->userId);
        co_return;
    }
    LogUtil::w(logHead(s->desc)
        + (s->result.status == QStringLiteral("duplicate") ? QStringLiteral("duplicate")
                                                           : QStringLiteral("conflict"))
        + QStringLiteral(" without snapshot: mutationId=") + s->row.mutationId
        + QStringLiteral(", reset serverRev and retry with new mutationId"));
    // A deletion keeps the revision it was made on: without one it would count as a deletion the
    // server never saw and be settled here unsent, while the record lives on there.
    if (record.integer("syncState") != -1) {
        record.set("serverRev", qint64(0));
    }
    record.set("syncConflictState", qint64(0));
    co_await writeRecord(s->desc, record);
    co_await SyncV2PendingMutationDao::instance().deleteByMutationId(s->row.mutationId);
}

// A result checked against the request: which mutation it answers and what it says.
struct CheckedResult
{
    enum class Kind { Ignored, Unhandled, Applied, Conflict, Error };
    Kind kind = Kind::Ignored;
    MutationResult result;
    SyncV2PendingMutation row;
};

// Only a result for a mutation of the chunk sent, naming that mutation's record, is taken.
CheckedResult checkResult(
    const SyncEntityDesc &desc, const QJsonObject &object, const QHash<QString, SyncV2PendingMutation> &sent)
{
    CheckedResult checked;
    checked.result = readResult(object);
    const MutationResult &result = checked.result;
    const auto it = sent.constFind(result.mutationId);
    if (result.mutationId.isEmpty() || it == sent.constEnd()) {
        LogUtil::w(logHead(desc)
            + QStringLiteral("ignored a result of a mutation not in the request: mutationId=")
            + result.mutationId);
        return checked;
    }
    checked.row = *it;
    QString named = namedId(result.client, desc.clientIdKeys);
    if (named.isEmpty()) {
        named = namedId(result.server, desc.serverIdKeys);
    }
    if (!named.isEmpty() && named != checked.row.entityId) {
        LogUtil::w(logHead(desc) + QStringLiteral("ignored a result naming another record: mutationId=")
            + checked.row.mutationId + QStringLiteral(", sent=") + checked.row.entityId
            + QStringLiteral(", named=") + named);
        return checked;
    }
    using Kind = CheckedResult::Kind;
    if (result.status == QStringLiteral("applied")
        || (result.status == QStringLiteral("duplicate") && result.appliedRev >= 1)) {
        checked.kind = Kind::Applied;
    } else if (result.status == QStringLiteral("conflict")
        || (result.status == QStringLiteral("duplicate") && result.appliedRev < 1)) {
        checked.kind = Kind::Conflict;
    } else if (result.status == QStringLiteral("error")) {
        checked.kind = Kind::Error;
    } else {
        // Still in flight: sent again as it is at the next run.
        LogUtil::d(logHead(desc) + QStringLiteral("unhandled status=") + result.status
            + QStringLiteral(": mutationId=") + checked.row.mutationId + QStringLiteral(", resp=")
            + compactJson(object));
        checked.kind = Kind::Unhandled;
    }
    return checked;
}

QCoro::Task<void> applyOneResult(
    const SyncEntityDesc &desc, CheckedResult checked, SyncUploadEngine::Run *run)
{
    using Kind = CheckedResult::Kind;
    if (checked.kind == Kind::Ignored || checked.kind == Kind::Unhandled) {
        co_return;
    }
    const std::optional<SyncRecord> record = co_await loadRecord(desc, checked.row.entityId);
    if (!record) {
        // Nothing left here to reconcile: the row would otherwise wait for ever.
        co_await SyncV2PendingMutationDao::instance().deleteByMutationId(checked.row.mutationId);
        co_return;
    }
    ResultScope scope { desc, run, checked.result, checked.row, *record };
    if (checked.kind == Kind::Applied) {
        co_await applyApplied(&scope);
    } else if (checked.kind == Kind::Conflict) {
        co_await applyConflict(&scope);
    } else {
        co_await applyError(&scope);
    }
}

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

// --- sending ---
enum class ChunkEnd { Taken, Failed, Aborted };

// Marks the chunk's mutations in flight in one statement, except those whose record is gone: a
// record never sent can be removed here after its mutation was made, and the server must not
// create it then. Those mutations are never sent and their pending rows are deleted. Mutations
// already in flight stay as they are and are sent again. Gives the rows to send.
QCoro::Task<QList<SyncV2PendingMutation>> markInFlight(
    const SyncEntityDesc &desc, QList<SyncV2PendingMutation> rows)
{
    QList<FieldValue> ids;
    for (const SyncV2PendingMutation &row : rows) {
        ids.append(row.mutationId);
    }
    if (ids.isEmpty()) {
        co_return rows;
    }
    const QString idList = QStringLiteral("(%1)").arg(SqlBuilder::marks(ids.size()));
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QString markSql
        = QStringLiteral("UPDATE SyncV2PendingMutation SET state = ?, updatedAt = ? WHERE mutationId IN %1 "
                         "AND EXISTS (SELECT 1 FROM %2 r WHERE r.%3 = SyncV2PendingMutation.entityId)")
              .arg(idList, desc.table, QString::fromLatin1(desc.idField));
    QCoro::Task<int> marking
        = db->rawUpdate(std::move(markSql), QList<FieldValue> { kInflight, Clock::instance().nowMs() } + ids);
    co_await marking;
    QString readSql
        = QStringLiteral("SELECT mutationId FROM SyncV2PendingMutation WHERE state = ? AND mutationId IN ")
        + idList;
    QCoro::Task<ResultSet> reading = syncQuery(std::move(readSql), QList<FieldValue> { kInflight } + ids);
    const ResultSet marked = co_await reading;
    QSet<QString> inFlight;
    for (int r = 0; r < marked.rowCount(); ++r) {
        inFlight.insert(marked.at(r, 0).text());
    }
    QList<SyncV2PendingMutation> toSend;
    QList<FieldValue> orphans;
    for (const SyncV2PendingMutation &row : rows) {
        if (inFlight.contains(row.mutationId)) {
            toSend.append(row);
        } else {
            LogUtil::w(
                logHead(desc) + QStringLiteral("not sent, its record is gone: mutationId=") + row.mutationId);
            orphans.append(row.mutationId);
        }
    }
    if (!orphans.isEmpty()) {
        QString deleteSql = QStringLiteral(
            "DELETE FROM SyncV2PendingMutation WHERE state = 'pending' AND mutationId IN (%1)")
                                .arg(SqlBuilder::marks(orphans.size()));
        QCoro::Task<int> deleting = db->rawDelete(std::move(deleteSql), orphans);
        co_await deleting;
    }
    co_return toSend;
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

QCoro::Task<ChunkEnd> sendInChunks(
    const SyncEntityDesc &desc, QList<SyncV2PendingMutation> rows, SyncUploadEngine::Run *run)
{
    for (qsizetype start = 0; start < rows.size(); start += kUploadChunkSize) {
        QList<SyncV2PendingMutation> marked = co_await markInFlight(desc, rows.mid(start, kUploadChunkSize));
        const ChunkEnd end = co_await sendMarkedChunk(desc, std::move(marked), run);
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
        if (!isLocalNewerThanSentPayload(
                record.integer("syncTime"), record.integer("version"), refused->payloadJson)) {
            // Still the change the user gave up: not sent, not asked about again. An intent made
            // without an edit (a task tagged with this tag) leaves nothing waiting beside it.
            if (const auto pending = co_await store.queryPendingByEntity(id, desc.entityType, run->userId)) {
                LogUtil::d(logHead(desc)
                    + QStringLiteral("not sent, unchanged since its refusal: mutationId=")
                    + pending->mutationId);
                co_await store.deleteByMutationId(pending->mutationId);
            }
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
        if (desc.drop == SyncEntityDesc::Drop::Tombstone) {
            record.set("syncState", qint64(-2));
            co_await writeRecord(desc, record);
        } else {
            co_await removeRecord(desc, record);
        }
        // Its queued mutation is never sent either.
        if (const auto pending = co_await store.queryPendingByEntity(id, desc.entityType, run->userId)) {
            co_await store.deleteByMutationId(pending->mutationId);
        }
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
    for (const QString &orphan : marked.orphans) {
        LogUtil::w(logHead(desc) + QStringLiteral("not sent, its record is gone: mutationId=") + orphan);
    }
    co_return marked.inFlight;
}

// Puts records whose parent (of the same type, `parentKey`) is among them after that parent,
// keeping the order otherwise; records of a loop of parents come last.
QList<FieldMap> parentsFirst(const QList<FieldMap> &ordered, QByteArrayView idKey, QByteArrayView parentKey)
{
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        index.insert(ordered.at(i).value(idKey).text(), i);
    }
    QList<FieldMap> out;
    out.reserve(ordered.size());
    QList<bool> placed(ordered.size(), false);
    QHash<QString, QList<qsizetype>> waiting;
    QList<qsizetype> stack;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const QString id = ordered.at(i).value(idKey).text();
        const QString parent = ordered.at(i).value(parentKey).text();
        const auto at = index.constFind(parent);
        if (!parent.isEmpty() && parent != id && at != index.constEnd() && !placed.at(*at)) {
            waiting[parent].append(i);
            continue;
        }
        stack.append(i);
        while (!stack.isEmpty()) {
            const qsizetype next = stack.takeLast();
            if (placed.at(next)) {
                continue;
            }
            placed[next] = true;
            out.append(ordered.at(next));
            const QList<qsizetype> children = waiting.take(ordered.at(next).value(idKey).text());
            for (auto child = children.crbegin(); child != children.crend(); ++child) {
                stack.append(*child);
            }
        }
    }
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (!placed.at(i)) {
            out.append(ordered.at(i));
        }
    }
    return out;
}

// The mutations still in flight, in the order their records are uploaded: parents before their
// children (as named in what was sent), so a resend never reaches the server before its parent.
QList<SyncV2PendingMutation> inUploadOrder(const SyncEntityDesc &desc, const QList<SyncV2PendingMutation> &rows)
{
    if (desc.parentField.isEmpty() || rows.size() < 2) {
        return rows;
    }
    QList<FieldMap> keyed;
    keyed.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(rows.at(i).payloadJson);
        const QJsonValue parent = payload.value(QString::fromLatin1(desc.parentField));
        keyed.append(FieldMap({ desc.idField, desc.parentField, "syncRow" },
            { FieldValue(rows.at(i).entityId), FieldValue(parent.isString() ? parent.toString() : QString()),
                FieldValue(qint64(i)) }));
    }
    keyed = desc.order == SyncEntityDesc::Order::CategoryDepth
        ? SyncUploadEngine::sortCategoriesByDepth(keyed)
        : parentsFirst(keyed, QByteArrayView(desc.idField), QByteArrayView(desc.parentField));
    QList<SyncV2PendingMutation> out;
    out.reserve(rows.size());
    for (const FieldMap &k : keyed) {
        out.append(rows.at(k.value(QByteArrayView("syncRow")).integer()));
    }
    return out;
}
} // namespace

QString SyncUploadEngine::requestFailureWarning(const QString &warningName, int code, const QString &message)
{
    return warningName + QStringLiteral("同步失败") + failureDetail(code, message)
        + QStringLiteral("，本地修改已保留，下次同步会自动重试");
}

QString SyncUploadEngine::downloadFailureWarning(int code, const QString &message)
{
    return QStringLiteral("从云端同步失败") + failureDetail(code, message)
        + QStringLiteral("，下次同步会自动重试");
}

void SyncUploadEngine::maybeShowWarning(WarningKind kind, const QString &text)
{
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

QList<FieldMap> SyncUploadEngine::sortCategoriesByDepth(const QList<FieldMap> &categories)
{
    QHash<QString, QString> parentOf;
    for (const FieldMap &c : categories) {
        const QString id = c.value(QByteArrayView("categoryIndexId")).text();
        if (!id.isEmpty()) {
            parentOf.insert(id, c.value(QByteArrayView("parentIndexId")).text());
        }
    }
    QHash<QString, int> memo;
    std::function<int(const QString &, QSet<QString> &)> depth
        = [&](const QString &id, QSet<QString> &walked) {
              if (const auto it = memo.constFind(id); it != memo.constEnd()) {
                  return *it;
              }
              if (walked.contains(id)) {
                  memo.insert(id, 999);
                  return 999;
              }
              walked.insert(id);
              int d = 0;
              const auto parent = parentOf.constFind(id);
              if (parent != parentOf.constEnd() && !parent->isEmpty()) {
                  d = (parentOf.contains(*parent) ? depth(*parent, walked) : 0) + 1;
              }
              memo.insert(id, d);
              walked.remove(id);
              return d;
          };
    QList<std::pair<int, FieldMap>> keyed;
    keyed.reserve(categories.size());
    for (const FieldMap &c : categories) {
        QSet<QString> walked;
        keyed.append({ depth(c.value(QByteArrayView("categoryIndexId")).text(), walked), c });
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        return a.second.value(QByteArrayView("categoryIndexId")).text()
            < b.second.value(QByteArrayView("categoryIndexId")).text();
    });
    QList<FieldMap> out;
    out.reserve(keyed.size());
    for (auto &[d, c] : keyed) {
        out.append(std::move(c));
    }
    return out;
}

QList<FieldMap> SyncUploadEngine::sortTodosForMutate(const QList<FieldMap> &todos)
{
    QList<FieldMap> out = todos;
    std::stable_sort(out.begin(), out.end(), [](const FieldMap &a, const FieldMap &b) {
        const qint64 ia = a.value(QByteArrayView("id")).integer();
        const qint64 ib = b.value(QByteArrayView("id")).integer();
        if (ia != ib) {
            return ia < ib;
        }
        return a.value(QByteArrayView("todoIndexId")).text() < b.value(QByteArrayView("todoIndexId")).text();
    });
    // A task moved under a newer task goes after it: the server may refuse a sub-task whose parent
    // it has not stored yet.
    return parentsFirst(out, QByteArrayView("todoIndexId"), QByteArrayView("parentIndexId"));
}

QCoro::Task<QJsonObject> SyncUploadEngine::buildPayload(
    const SyncEntityDesc &desc, FieldMap record, QString action, qint64 userId)
{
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

QCoro::Task<void> SyncUploadEngine::applyResults(const SyncEntityDesc &desc, QList<QJsonObject> results,
    QHash<QString, SyncV2PendingMutation> sent, Run *run)
{
    const bool repushBefore = run->repush;
    run->repush = false;
    using Kind = CheckedResult::Kind;
    QList<CheckedResult> checked;
    checked.reserve(results.size());
    QHash<QString, int> appliedPerRecord;
    for (const QJsonObject &object : results) {
        try {
            checked.append(checkResult(desc, object, sent));
            if (checked.last().kind == Kind::Applied) {
                appliedPerRecord[checked.last().row.entityId] += 1;
            }
        } catch (const SyncResultShapeError &e) {
            // One malformed result never holds the queue: its mutation stays in flight and is
            // sent again at the next run.
            LogUtil::w(logHead(desc) + QStringLiteral("skipped a malformed result: ")
                + QString::fromUtf8(e.what()) + QStringLiteral(", resp=") + compactJson(object));
        }
    }
    // The applied mutations (nearly all of them) are settled together: their records read in one
    // query and written with their pending rows in one transaction. A record answered twice in
    // one reply, or gone, takes the one-by-one way below.
    QStringList appliedIds;
    for (auto it = appliedPerRecord.constBegin(); it != appliedPerRecord.constEnd(); ++it) {
        if (it.value() == 1) {
            appliedIds.append(it.key());
        }
    }
    QHash<QString, SyncRecord> records;
    if (!appliedIds.isEmpty()) {
        QCoro::Task<QHash<QString, SyncRecord>> loading = loadRecords(desc, appliedIds);
        records = co_await loading;
    }
    if (run->capture.shouldAbort()) {
        co_return;
    }
    QList<AppliedSettle> settles;
    QList<CheckedResult> oneByOne;
    for (const CheckedResult &c : checked) {
        const auto record = records.constFind(c.row.entityId);
        if (c.kind == Kind::Applied && appliedPerRecord.value(c.row.entityId) == 1
            && record != records.constEnd()) {
            settles.append(settleForApplied(ResultScope { desc, run, c.result, c.row, *record }));
        } else {
            oneByOne.append(c);
        }
    }
    QCoro::Task<void> committing = commitApplied(desc, run->userId, std::move(settles));
    co_await committing;
    for (const CheckedResult &c : oneByOne) {
        if (run->capture.shouldAbort()) {
            co_return;
        }
        QCoro::Task<void> applying = applyOneResult(desc, c, run);
        co_await applying;
    }
    // A duplicate repeats the first delivery's result and tells nothing of what the server took
    // since. A download that met a newer version while this change was unsent here passed over
    // it and moved its cursor on, so only a full download brings that version back.
    const bool duplicate = std::any_of(checked.cbegin(), checked.cend(), [](const CheckedResult &c) {
        return c.kind == Kind::Applied && c.result.status == QStringLiteral("duplicate");
    });
    if (duplicate && !run->capture.shouldAbort()) {
        co_await SyncV2All::startPullTask(SyncPullRequest { .force = true });
    }
    if (run->repush) {
        SyncV2All::startPushTask();
    }
    run->repush = run->repush || repushBefore;
}

QCoro::Task<SyncUploadEngine::StepEnd> SyncUploadEngine::uploadType(const SyncEntityDesc &desc, Run *run)
{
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
    // Changes the user gave up after a refusal, by record: passed over until the record changes.
    QHash<QString, SyncV2PendingMutation> refused;
    const QList<SyncV2PendingMutation> refusedRows
        = co_await rowsInState(run->userId, desc.entityType, kRefused);
    for (const SyncV2PendingMutation &row : refusedRows) {
        refused.insert(row.entityId, row);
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

QCoro::Task<void> SyncUploadEngine::resetRetryableConflicts(qint64 userId)
{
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

void SyncUploadEngine::resetForTests()
{
    backOffs().clear();
    for (const WarningKind kind : { WarningKind::Prerequisite, WarningKind::RequestFailure,
             WarningKind::DownloadFailure, WarningKind::DownloadStalled, WarningKind::DownloadError }) {
        warningMemory(kind) = {};
    }
}

} // namespace tarnwick
