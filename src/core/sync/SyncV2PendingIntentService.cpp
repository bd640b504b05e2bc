/*
 * Turns the stored row of an edited record into an upload mutation and hands it to
 * SyncV2PendingMutationDao for merging. Both public calls end in _enqueue, which checks user and
 * device, looks the entity name up in a table of row readers and awaits the matching one. Action
 * and base revision come from the row that was read, so an edit must be stored before its intent
 * is queued. Tasks take one more step, which decides whether the assignee goes along.
 */
#include "core/sync/SyncV2PendingIntentService.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/db/SummaryDao.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <array>

namespace tarnwick {

namespace {
const QString kUpsertAction = QStringLiteral("upsert");
const QString kDeleteAction = QStringLiteral("delete");

// What an intent needs of a record's current row.
struct IntentRow
{
    // A value of -1 makes _enqueue choose "delete", except for types marked alwaysUpsert.
    qint64 syncState = 0;
    qint64 serverRev = 0;
    QJsonObject payload;
    std::optional<Todo> todo;
};

template <typename R> IntentRow intentRowOf(const R &record)
{
    return IntentRow { record.syncState, record.serverRev, record.toJson().toJsonObject(), std::nullopt };
}

template <typename R> std::optional<IntentRow> firstIntentRow(const QList<R> &records)
{
    return records.isEmpty() ? std::nullopt : std::optional(intentRowOf(records.first()));
}

template <typename R> std::optional<IntentRow> optionalIntentRow(const std::optional<R> &record)
{
    return record ? std::optional(intentRowOf(*record)) : std::nullopt;
}

QCoro::Task<std::optional<IntentRow>> todoIntentRow(QString id)
{
    QCoro::Task<std::optional<Todo>> reading = CoreDataDao::instance().queryCoreDataWithIndexId(id);
    const std::optional<Todo> todo = co_await reading;
    if (!todo) {
        co_return std::nullopt;
    }
    // The whole task is kept beside its JSON, because the payload step tests serverRev and
    // assignedToUserId on the record itself.
    IntentRow row = intentRowOf(*todo);
    row.todo = todo;
    co_return row;
}

QCoro::Task<std::optional<IntentRow>> categoryIntentRow(QString id)
{
    QCoro::Task<QList<CategoryEntity>> reading = CategoryDao::instance().getCategoryListWithIndexId(id);
    co_return firstIntentRow(co_await reading);
}

QCoro::Task<std::optional<IntentRow>> tagIntentRow(QString id)
{
    QCoro::Task<QList<Tag>> reading = TagDao::instance().getTagListWithTagIndexId(id);
    co_return firstIntentRow(co_await reading);
}

QCoro::Task<std::optional<IntentRow>> todoTagIntentRow(QString id)
{
    QCoro::Task<QList<TodoTag>> reading = TodoTagDao::instance().getTodoTagListWithTodoTagIndexIdAnyState(id);
    const QList<TodoTag> links = co_await reading;
    if (links.isEmpty()) {
        co_return std::nullopt;
    }
    // State and revision come from the common conversion; the plain JSON is then replaced by the
    // payload that SyncV2All builds for links.
    IntentRow row = intentRowOf(links.first());
    row.payload = SyncV2All::buildTodoTagMutationPayload(links.first());
    co_return row;
}

QCoro::Task<std::optional<IntentRow>> trobIntentRow(QString id)
{
    QCoro::Task<QList<Trob>> reading = TrobDao::instance().getAllTrobWithIndexId(id);
    co_return firstIntentRow(co_await reading);
}

QCoro::Task<std::optional<IntentRow>> summaryIntentRow(QString id)
{
    QCoro::Task<std::optional<Summary>> reading = SummaryDao::instance().getSummaryWithIndexId(id);
    co_return optionalIntentRow(co_await reading);
}

QCoro::Task<std::optional<IntentRow>> templateIntentRow(QString id)
{
    QCoro::Task<std::optional<CoreDataTemplate>> reading = CoreDataTemplateDao::instance().getByIndexId(id);
    co_return optionalIntentRow(co_await reading);
}

QCoro::Task<std::optional<IntentRow>> tomatoIntentRow(QString id)
{
    QCoro::Task<std::optional<Tomato>> reading = TomatoDao::instance().getTomatoWithIndexId(id);
    co_return optionalIntentRow(co_await reading);
}

// Ties an entity name to the coroutine that reads its row. The name is compared exactly, case
// included.
struct IntentType
{
    const char *name;
    QCoro::Task<std::optional<IntentRow>> (*read)(QString id);
    // Focus records are always sent as "upsert".
    bool alwaysUpsert;
};

// A new entity type needs a reader and an entry here, and the array size raised with it; a name
// not listed makes _enqueue return without queuing.
const std::array<IntentType, 8> kIntentTypes { {
    { "todo", &todoIntentRow, false },
    { "category", &categoryIntentRow, false },
    { "tag", &tagIntentRow, false },
    { "todo_tag", &todoTagIntentRow, false },
    { "trob", &trobIntentRow, false },
    { "summary", &summaryIntentRow, false },
    { "template", &templateIntentRow, false },
    { "tomato", &tomatoIntentRow, true },
} };
} // namespace

// The row has the last word: a record whose syncState is -1 is queued as "delete" even through
// this call.
QCoro::Task<void> SyncV2PendingIntentService::enqueueUpsert(QString recordId, QString entityName)
{
    QCoro::Task<void> queuing = _enqueue(std::move(recordId), std::move(entityName), false);
    co_await queuing;
}

QCoro::Task<void> SyncV2PendingIntentService::enqueueDelete(QString templateIndexId)
{
    QCoro::Task<void> queuing = _enqueue(std::move(templateIndexId), QStringLiteral("template"), true);
    co_await queuing;
}

QCoro::Task<void> SyncV2PendingIntentService::_enqueue(QString entityId, QString entityType, bool forceDelete)
{
    // The defaults, -1 and an empty text, both fail the check below, so missing settings end the
    // call before a database read.
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    if (userId <= 0 || deviceId.isEmpty() || entityType.isEmpty() || entityId.isEmpty()) {
        co_return;
    }
    const auto type = std::find_if(kIntentTypes.begin(), kIntentTypes.end(),
        [&entityType](const IntentType &t) { return entityType == QLatin1String(t.name); });
    if (type == kIntentTypes.end()) {
        co_return;
    }
    try {
        QCoro::Task<std::optional<IntentRow>> reading = type->read(entityId);
        std::optional<IntentRow> row = co_await reading;
        if (!row) {
            co_return;
        }
        // A tag with syncState -1 gives "delete", a template with syncState 0 gives "delete" only
        // when forced, and a tomato gives "upsert" in both cases.
        const QString action
            = !type->alwaysUpsert && (forceDelete || row->syncState == -1) ? kDeleteAction : kUpsertAction;
        // A revision below 1 means there is no server revision to build on: 0 becomes no value, 4
        // stays 4. The store writes no value as 0 again.
        const std::optional<qint64> baseRev
            = row->serverRev >= 1 ? std::optional(row->serverRev) : std::nullopt;
        QJsonObject payload = std::move(row->payload);
        // The task's plain JSON is dropped here and built anew, since the assignee depends on what
        // is already queued.
        if (row->todo) {
            QCoro::Task<QJsonObject> building
                = _buildTodoPayloadForIntent(action, *row->todo, entityId, userId);
            payload = co_await building;
        }
        QCoro::Task<QString> merging = SyncV2PendingMutationDao::instance().upsertOrMergeLatestPendingIntent(
            action, baseRev, deviceId, entityId, entityType, payload, userId);
        co_await merging;
    } catch (const std::exception &e) {
        LogUtil::d(
            QStringLiteral("SyncV2IntentEnqueueService enqueue failed: ") + QString::fromUtf8(e.what()));
    }
}

QJsonObject SyncV2PendingIntentService::todoJsonForUpload(const Todo &todo)
{
    QJsonObject json = todo.toJson().toJsonObject();
    json.remove(QStringLiteral("assignedByUserId"));
    json.remove(QStringLiteral("assignedTime"));
    return json;
}

QCoro::Task<QJsonObject> SyncV2PendingIntentService::_buildTodoPayloadForIntent(
    QString action, Todo todo, QString entityId, qint64 userId)
{
    QJsonObject payload = todoJsonForUpload(todo);
    const QString deleteTime = QStringLiteral("deleteTime");
    // A delete must carry a positive time: a deleteTime of 0 becomes 1, while a stored 500 is left
    // alone.
    if (action == kDeleteAction && SyncJson::asInt(payload.value(deleteTime)) < 1) {
        payload.insert(deleteTime, 1);
    }
    // This read happens outside the merge's transaction, so an assignment may be queued in
    // between. The merge looks for a waiting assignee again and adds the key if it is missing
    // here.
    QCoro::Task<std::optional<SyncV2PendingMutation>> reading
        = SyncV2PendingMutationDao::instance().queryPendingByEntity(entityId, QStringLiteral("todo"), userId);
    const std::optional<SyncV2PendingMutation> pending = co_await reading;
    const QJsonObject pendingPayload
        = pending ? SyncV2PendingMutationDao::safeDecodePayloadJson(pending->payloadJson) : QJsonObject();
    const QString assignee = QStringLiteral("assignedToUserId");
    // With serverRev 0 and assignee 7 the key is sent; with serverRev 3 and no pending payload
    // holding the key it is removed. The value comes from the task, not from the pending payload.
    if (pendingPayload.contains(assignee) || (todo.serverRev < 1 && todo.assignedToUserId > 0)) {
        payload.insert(assignee, todo.assignedToUserId);
    } else {
        payload.remove(assignee);
    }
    co_return payload;
}

} // namespace tarnwick
