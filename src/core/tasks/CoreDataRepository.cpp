#include "core/tasks/CoreDataRepository.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/sync/ParentPlacement.h"
#include "core/tasks/CoreDataStamp.h"
#include "core/toolkit/GenerateUtil.h"

#include <QJsonDocument>

namespace tarnwick {

CoreDataRepository &CoreDataRepository::instance()
{
    static CoreDataRepository repository;
    return repository;
}

QCoro::Task<int> CoreDataRepository::insert(Todo todo, bool notify, std::optional<Batch> batch)
{
    const QString id = todo.todoIndexId.isEmpty() ? GenerateUtil::generateIndexId() : todo.todoIndexId;
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const qint64 maxTrend = co_await CoreDataDao::instance().queryMaxTrend();
    const Todo row = CoreDataStamp::forInsert(todo,
        { .todoIndexId = id,
            .userId = userId,
            .maxTrend = maxTrend,
            .trendDelta = GenerateUtil::generateTrendDelta(),
            .nowMs = Clock::instance().nowMs() });
    QCoro::Task<int> writing = write(row, true, std::nullopt, notify, std::move(batch));
    co_await writing;
    co_return 0;
}

QCoro::Task<int> CoreDataRepository::update(Todo todo, bool notify, std::optional<Batch> batch)
{
    QCoro::Task<Stamped> stamping = stampForUpdate(std::move(todo));
    const Stamped stamped = co_await stamping;
    co_return co_await write(stamped.row, false, stamped.stored, notify, std::move(batch));
}

QCoro::Task<Todo> CoreDataRepository::joinUpdate(Todo todo, Batch batch)
{
    QCoro::Task<Stamped> stamping = stampForUpdate(std::move(todo));
    const Stamped stamped = co_await stamping;
    QCoro::Task<int> writing = write(stamped.row, false, stamped.stored, false, batch);
    co_await writing;
    co_return stamped.row;
}

QCoro::Task<int> CoreDataRepository::write(
    Todo row, bool isNew, std::optional<Todo> stored, bool notify, std::optional<Batch> batch)
{
    Batch writes = batch.value_or(Batch());
    if (isNew) {
        CoreDataDao::addInsert(writes, row);
    } else {
        CoreDataDao::addUpdate(writes, row);
    }
    ParentPlacement::addTo(writes, row, stored);
    if (batch) {
        co_return 0;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<QList<qint64>> committing = db->commit(writes);
    const QList<qint64> results = co_await committing;
    if (notify) {
        refreshStream();
    }
    co_return isNew ? 0 : int(results.value(0));
}

QCoro::Task<CoreDataRepository::Stamped> CoreDataRepository::stampForUpdate(Todo todo)
{
    if (LogUtil::enabled()) {
        LogUtil::d(QStringLiteral("update: ")
            + QString::fromUtf8(QJsonDocument(todo.toJson().toJsonObject()).toJson(QJsonDocument::Compact)));
    }
    const qint64 now = Clock::instance().nowMs();
    std::optional<Todo> stored;
    if (!todo.todoIndexId.isEmpty()) {
        stored = co_await CoreDataDao::instance().queryCoreDataWithIndexId(todo.todoIndexId);
    }
    co_return Stamped { CoreDataStamp::forUpdate(todo, stored, now), stored };
}

QCoro::Task<int> CoreDataRepository::deleteTodo(Todo todo, std::optional<Batch> batch)
{
    co_return co_await writeDeletionState(
        std::move(todo), CoreDataStamp::DeletionState::trashed, std::move(batch));
}

QCoro::Task<int> CoreDataRepository::forceDelete(Todo todo, std::optional<Batch> batch)
{
    co_return co_await writeDeletionState(
        std::move(todo), CoreDataStamp::DeletionState::deletedForGood, std::move(batch));
}

QCoro::Task<int> CoreDataRepository::restore(Todo todo, std::optional<Batch> batch)
{
    co_return co_await writeDeletionState(
        std::move(todo), CoreDataStamp::DeletionState::restored, std::move(batch));
}

QCoro::Task<int> CoreDataRepository::writeDeletionState(
    Todo todo, CoreDataStamp::DeletionState state, std::optional<Batch> batch)
{
    std::optional<Todo> stored;
    if (!todo.todoIndexId.isEmpty()) {
        stored = co_await CoreDataDao::instance().queryCoreDataWithIndexId(todo.todoIndexId);
    }
    const Todo row = CoreDataStamp::forDeletionState(todo, stored, state, Clock::instance().nowMs());
    co_return co_await CoreDataDao::instance().update(row, false, batch);
}

QCoro::Task<std::optional<Todo>> CoreDataRepository::queryCoreDataWithIndexId(QString todoIndexId)
{
    co_return co_await CoreDataDao::instance().queryCoreDataWithIndexId(todoIndexId);
}

QCoro::Task<QList<Todo>> CoreDataRepository::queryCoreDataWithIndexIds(QStringList todoIndexIds)
{
    co_return co_await CoreDataDao::instance().queryCoreDataWithIndexIds(std::move(todoIndexIds));
}

QCoro::Task<QList<Todo>> CoreDataRepository::queryCoreDataList(CoreDataQueryDTO query)
{
    co_return co_await CoreDataDao::instance().queryCoreDataList(query);
}

QCoro::Task<std::optional<TodoWithCategory>> CoreDataRepository::queryTodoWithCategory(QString todoIndexId)
{
    co_return co_await CoreDataDao::instance().queryTodoWithCategory(todoIndexId);
}

QCoro::Task<QList<TodoWithCategory>> CoreDataRepository::queryTodoWithCategoryList(CoreDataQueryDTO query)
{
    co_return co_await CoreDataDao::instance().queryTodoWithCategoryList(query);
}

std::unique_ptr<LiveQuery<TodoListChange>> CoreDataRepository::watchTodoWithCategoryChanges(
    CoreDataQueryDTO query)
{
    return CoreDataDao::instance().watchTodoWithCategoryChanges(std::move(query));
}

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> CoreDataRepository::watchTodoWithCategoryList(
    CoreDataQueryDTO query)
{
    return CoreDataDao::instance().watchTodoWithCategoryList(std::move(query));
}

std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> CoreDataRepository::watchTodoWithCategory(
    QString todoIndexId)
{
    return CoreDataDao::instance().watchTodoWithCategory(std::move(todoIndexId));
}

void CoreDataRepository::refreshStream()
{
    CoreDataDao::instance().refreshStream();
}

} // namespace tarnwick
