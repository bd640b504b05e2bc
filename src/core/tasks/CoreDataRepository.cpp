/*
 * Turns the tasks handed in into stamped rows and writes them, either in a transaction of its own
 * or as part of a caller's batch. An edit is not written as given: it becomes a stamp function
 * that is run over the stored row at write time, and `write` sends that function on with the
 * checks of the parent list and task. With a batch nothing is committed or notified here, so the
 * caller must commit first and then call refreshStream. Reads and live queries go straight to
 * CoreDataDao.
 */
#include "core/tasks/CoreDataRepository.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/sync/EditStamp.h"
#include "core/sync/ParentPlacement.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/tasks/CoreDataStamp.h"
#include "core/toolkit/GenerateUtil.h"

#include <QJsonDocument>

namespace tarnwick {

namespace {
void logUpdate(const Todo &todo)
{
    // The check comes first so that no JSON is built for a log that is switched off.
    if (LogUtil::enabled()) {
        LogUtil::d(QStringLiteral("update: ")
            + QString::fromUtf8(QJsonDocument(todo.toJson().toJsonObject()).toJson(QJsonDocument::Compact)));
    }
}

StoredRowEdit::Target rowOf(QString todoIndexId)
{
    // Looked up on the first call and kept. The type name has to be a known one, because the
    // result is dereferenced at once.
    static const SyncEntityDesc &tasks = *SyncEntityDesc::byType(QStringLiteral("todo"));
    return EditStamp::rowOf(tasks, std::move(todoIndexId));
}

// The stamp of an update of `todo` at `nowMs` over the row as stored.
StoredRowEdit::Stamp<Todo> editStamp(Todo todo, qint64 nowMs)
{
    // The function owns its copy of the task and a time taken by the caller, since it may run
    // later, when the batch commits, and the caller's variables are gone by then.
    return [given = std::move(todo), nowMs](
               const Todo &stored) { return CoreDataStamp::forUpdate(given, stored, nowMs); };
}

// Writes the stamped row: joining `batch` when one is given (0), else at once (the rows changed).
// A list or parent task the edit files the task under that is gone for good by then is left
// (ParentPlacement, checking what `check` names).
QCoro::Task<int> write(StoredRowEdit::Target row, StoredRowEdit::Stamp<Todo> stamp, std::optional<Batch> batch,
    ParentPlacement::Check check = ParentPlacement::Check::Set)
{
    if (batch) {
        // The batch arrives by value, so this relies on copies of a Batch sharing their queued
        // writes.
        StoredRowEdit::addTo(*batch, std::move(row), ParentPlacement::placing(*batch, std::move(stamp), check));
        // Nothing has been written yet, so there is no count to give.
        co_return 0;
    }
    Batch placing;
    // The placement has to be set up before `placing` is moved into the run below, so that what it
    // adds travels in the same transaction as the row.
    StoredRowEdit::Stamp<Todo> placed = ParentPlacement::placing(placing, std::move(stamp), check);
    QCoro::Task<std::optional<Todo>> writing
        = StoredRowEdit::run(std::move(row), std::move(placed), std::move(placing));
    // An empty result means that no row with this id was there to edit.
    co_return (co_await writing).has_value() ? 1 : 0;
}
} // namespace

CoreDataRepository &CoreDataRepository::instance()
{
    static CoreDataRepository repository;
    return repository;
}

QCoro::Task<int> CoreDataRepository::insert(Todo todo, bool notify, std::optional<Batch> batch)
{
    // A given id is kept, so a caller that needs the id for links or children can choose it
    // beforehand.
    const QString id = todo.todoIndexId.isEmpty() ? GenerateUtil::generateIndexId() : todo.todoIndexId;
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    // Reads see committed rows only, so several inserts joining one open batch all start from the
    // same highest key.
    const qint64 maxTrend = co_await CoreDataDao::instance().queryMaxTrend();
    const Todo row = CoreDataStamp::forInsert(todo,
        { .todoIndexId = id,
            .userId = userId,
            .maxTrend = maxTrend,
            .trendDelta = GenerateUtil::generateTrendDelta(),
            .nowMs = Clock::instance().nowMs() });
    // A list or parent task the new task is filed under that is gone for good by then is left
    // (ParentPlacement), in the insert's transaction.
    Batch writes = batch.value_or(Batch());
    // `writes` is the caller's batch when one was given, else a new one that is committed below.
    CoreDataDao::addInsert(writes, row);
    ParentPlacement::addTo(writes, row, std::nullopt);
    if (batch) {
        co_return 0;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<QList<qint64>> committing = db->commit(writes);
    co_await committing;
    if (notify) {
        // Sent after the commit, so listeners that query again find the new row.
        CoreDataDao::instance().refreshStream();
    }
    co_return 0;
}

QCoro::Task<int> CoreDataRepository::update(Todo todo, bool notify, std::optional<Batch> batch)
{
    logUpdate(todo);
    const StoredRowEdit::Target row = rowOf(todo.todoIndexId);
    // Remembered now, because `batch` is moved away before the question comes up again.
    const bool batched = batch.has_value();
    QCoro::Task<int> writing
        = write(row, editStamp(std::move(todo), Clock::instance().nowMs()), std::move(batch));
    const int changed = co_await writing;
    // A batched edit is not in the database yet, so a refresh now would only show the old row.
    if (notify && !batched) {
        CoreDataDao::instance().refreshStream();
    }
    co_return changed;
}

QCoro::Task<int> CoreDataRepository::editStored(
    QString todoIndexId, std::function<Todo(Todo)> change, bool notify)
{
    // `change` receives the stored row, and its result is stamped against that same row, so fields
    // it leaves alone keep their latest stored values. The time is that of the call, not of the
    // write.
    StoredRowEdit::Stamp<Todo> stamp
        = [change = std::move(change), now = Clock::instance().nowMs()](
              const Todo &stored) { return CoreDataStamp::forUpdate(change(stored), stored, now); };
    QCoro::Task<int> writing = write(rowOf(std::move(todoIndexId)), std::move(stamp), std::nullopt);
    const int changed = co_await writing;
    if (notify) {
        CoreDataDao::instance().refreshStream();
    }
    co_return changed;
}

QCoro::Task<Todo> CoreDataRepository::joinUpdate(Todo todo, Batch batch)
{
    logUpdate(todo);
    const qint64 now = Clock::instance().nowMs();
    // What the batch will write, as far as the row stands now; the batch stamps it again over the
    // row as stored when it commits.
    std::optional<Todo> stored;
    // A record without an id has no stored row to look for; the stamp below is then made without
    // one.
    if (!todo.todoIndexId.isEmpty()) {
        stored = co_await CoreDataDao::instance().queryCoreDataWithIndexId(todo.todoIndexId);
    }
    const Todo written = CoreDataStamp::forUpdate(todo, stored, now);
    StoredRowEdit::Target row = rowOf(todo.todoIndexId);
    // Uses the same `now` as the preview above, so both stamps carry one time.
    QCoro::Task<int> joining = write(std::move(row), editStamp(std::move(todo), now), batch);
    co_await joining;
    co_return written;
}

QCoro::Task<int> CoreDataRepository::deleteTodo(Todo todo, std::optional<Batch> batch)
{
    // Trashing is a stamped update of the row; the row itself stays, which is what lets restore
    // bring it back.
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
    const StoredRowEdit::Target row = rowOf(todo.todoIndexId);
    StoredRowEdit::Stamp<Todo> stamp
        = [given = std::move(todo), state, now = Clock::instance().nowMs()](
              const Todo &stored) { return CoreDataStamp::forDeletionState(given, stored, state, now); };
    // A restored task comes back to its list only while that list is there.
    const ParentPlacement::Check check = state == CoreDataStamp::DeletionState::restored
        ? ParentPlacement::Check::SetAndList
        : ParentPlacement::Check::Set;
    // No refresh follows, with or without a batch, so the caller has to send one.
    co_return co_await write(row, std::move(stamp), std::move(batch), check);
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
    // The parameter lives in this coroutine's frame until the await ends, so it may be read by
    // reference meanwhile.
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
