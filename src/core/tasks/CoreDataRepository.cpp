#include "core/tasks/CoreDataRepository.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CoreDataDao.h"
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
    co_await CoreDataDao::instance().insert(row, notify, batch);
    co_return 0;
}

QCoro::Task<int> CoreDataRepository::update(Todo todo, bool notify, std::optional<Batch> batch)
{
    QCoro::Task<Todo> stamping = stampForUpdate(std::move(todo));
    const Todo row = co_await stamping;
    co_return co_await CoreDataDao::instance().update(row, notify, batch);
}

QCoro::Task<Todo> CoreDataRepository::joinUpdate(Todo todo, Batch batch)
{
    QCoro::Task<Todo> stamping = stampForUpdate(std::move(todo));
    const Todo row = co_await stamping;
    co_await CoreDataDao::instance().update(row, false, batch);
    co_return row;
}

QCoro::Task<Todo> CoreDataRepository::stampForUpdate(Todo todo)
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
    co_return CoreDataStamp::forUpdate(todo, stored, now);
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

std::unique_ptr<LiveQuery<TodoListChange>> CoreDataRepository::watchTodoWithCategoryChanges(CoreDataQueryDTO query)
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
