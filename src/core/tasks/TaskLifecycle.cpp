/*
 * Moves tasks between their live, archived, abandoned, trashed and permanently deleted states, for
 * single rows, sub-trees, series and bulk selections. Operations first pass a permission gate,
 * then write the row, then walk: archiving, abandoning and deleting go down to sub-items, while
 * their reversals climb to the ancestors. The recursive walks share a visited set, so a loop in
 * the parent links ends. Bulk forms pass one Tally through all rows, silence the per-row
 * notifications, and refresh, report and queue once at the end. Deleting a category's tasks takes
 * a separate route, as one transaction on the database worker.
 */
#include "core/tasks/TaskLifecycle.h"

#include "core/base/LogUtil.h"
#include "core/categories/TodoTagService.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/SqlConnection.h"
#include "core/db/StoredRowEdit.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncV2All.h"
#include "core/tasks/CoreDataService.h"
#include "core/tasks/CoreDataStamp.h"
#include "core/tasks/TaskWalks.h"
#include "core/tasks/TodoWritePermission.h"
#include "core/toolkit/ToastUtil.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace tarnwick {

using namespace taskservice;

namespace {

// The most ancestors restoreIntentIds adds for one restored task, so it returns at most 21 ids
// with the task's own.
constexpr int kRestoreAncestorIntents = 20;

// Sets no type, archive or sync filter; forceDeleteWalk narrows the result to trashed rows itself.
CoreDataQueryDTO childrenQuery(const QString &parentIndexId)
{
    return CoreDataQueryDTO { .userId = currentUserId(), .parentIndexIdList = { parentIndexId } };
}

// The sub-items that go to the trash with a task: its live children of any type, archived ones
// aside.
CoreDataQueryDTO goingWithQuery(const QString &parentIndexId, qint64 userId)
{
    // The user id comes in as a parameter because trashWalkOn runs this on the worker with an id
    // captured beforehand, while deleteWalk passes the current one.
    return CoreDataQueryDTO {
        .userId = userId, .parentIndexIdList = { parentIndexId }, .archiveStateList = { 0 }, .syncStateList = kLiveStates
    };
}

// The tasks of a category being deleted that go to the trash: its live top-level items of any
// type, completed or not; archived and abandoned ones stay.
CoreDataQueryDTO categoryTasksQuery(const QString &categoryIndexId, qint64 userId)
{
    // The empty parent id selects top-level items. Their sub-items are reached by the walk from
    // each of them, so they need no match here.
    return CoreDataQueryDTO { .userId = userId,
        .parentIndexIdList = { QString() },
        .archiveStateList = { 0 },
        .deprecatedStateList = { 0 },
        .syncStateList = kLiveStates,
        .categoryIndexIdList = { categoryIndexId },
        .completeStateList = { 0, 1 } };
}

// The error shown for a task that has no id to delete it by; empty for any other.
QString missingIdError(const Todo &task)
{
    if (!task.todoIndexId.isEmpty()) {
        return QString();
    }
    return QStringLiteral("ID为空，无法删除，请联系客服处理。")
        + QString::fromUtf8(QJsonDocument(task.toJson().toJsonObject()).toJson(QJsonDocument::Compact));
}

// Returns true when the error was shown, which means the task must not be deleted; mayDelete turns
// that round.
bool showsMissingIdError(const Todo &task)
{
    const QString error = missingIdError(task);
    if (error.isEmpty()) {
        return false;
    }
    ToastUtil::showError(error);
    return true;
}

// The tasks a query selects, read on the worker.
QList<Todo> tasksOn(SqlConnection &c, const CoreDataQueryDTO &query)
{
    // When the DAO gives no statement for the query, the result is an empty list and the database
    // is not asked.
    const auto statement = CoreDataDao::listStatement(query);
    return statement ? DaoSupport::decodeRows<Todo>(c.query(statement->first, statement->second)) : QList<Todo> {};
}

// The trash walk of deleteWalk on the worker, inside the caller's transaction.
void trashWalkOn(SqlConnection &c, const Todo &task, qint64 userId, qint64 nowMs,
    const std::function<QString(const QString &)> &listOf, QSet<QString> &visited, TaskLifecycle::CategoryTrash &out)
{
    static const SyncEntityDesc &tasks = *SyncEntityDesc::byType(kTodo);
    // Marked before the checks, so a refused row is not tried again and a loop such as A under B
    // under A ends on the second meeting with A.
    visited.insert(task.todoIndexId);
    // Sample tasks are the application's own: anyone may clear them away.
    if (task.isSample != 1 && !TodoWritePermission::mayWriteOn(c, userId, task)) {
        // A refusal stops this branch: the children of a refused task are not visited and stay as
        // they are. The text is collected, not shown, because this runs on the worker.
        out.refusals.append(TodoWritePermission::refusalText(task));
        return;
    }
    if (const QString error = missingIdError(task); !error.isEmpty()) {
        out.missingIds.append(error);
        return;
    }
    // An empty `listOf` keeps the task's category; otherwise it maps the category id to the one
    // the trashed row is to store.
    const QString list = listOf ? listOf(task.categoryIndexId) : task.categoryIndexId;
    // The stamp starts from the row as stored at the moment of writing. `task`, read earlier,
    // supplies just the id and the category, so its other fields cannot overwrite newer ones.
    const StoredRowEdit::Stamp<Todo> stamp = [list, nowMs](const Todo &stored) {
        return CoreDataStamp::forDeletionState(stored.copyWith({ .categoryIndexId = list }), stored,
            CoreDataStamp::DeletionState::trashed, nowMs);
    };
    StoredRowEdit::on<Todo>(c, EditStamp::rowOf(tasks, task.todoIndexId), stamp);
    // The children are selected by their own state, so the parent being in the trash by now does
    // not hide them.
    for (const Todo &child : tasksOn(c, goingWithQuery(task.todoIndexId, userId))) {
        if (!visited.contains(child.todoIndexId)) {
            trashWalkOn(c, child, userId, nowMs, listOf, visited, out);
        }
    }
}

// The time is taken anew for each row, so the rows of one walk can differ slightly in
// archivedTime. The trash walk on the worker instead uses one time throughout.
Todo archived(const Todo &row)
{
    return row.copyWith({ .archived = 1, .archivedTime = nowMs() });
}

Todo unarchived(const Todo &row)
{
    return row.copyWith({ .archived = 0, .archivedTime = 0 });
}

Todo abandoned(const Todo &row)
{
    return row.copyWith({ .deprecated = 1, .deprecatedTime = nowMs() });
}

Todo takenBack(const Todo &row)
{
    return row.copyWith({ .deprecated = 0, .deprecatedTime = 0 });
}

// Queues the rows' ids under "todo" and asks for one upload.
QCoro::Task<void> queueRows(QList<TodoWithCategory> rows)
{
    co_await intents().enqueueUpsertMany(todoIds(rows), kTodo);
    SyncV2All::startPushTask();
}

// An empty id queues no intent, but the upload is still asked for.
QCoro::Task<void> queueOne(QString todoIndexId)
{
    if (!todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
}

// The success toast of a bulk form, unless rows were refused: then their warnings instead, so a
// partial result never reads as a complete one.
void reportBulk(const Tally &tally, const QString &success)
{
    if (tally->count() == 0) {
        ToastUtil::showSuccess(success);
    } else {
        tally->showWarnings();
    }
}

} // namespace

// --- archiving ---

QCoro::Task<int> TaskLifecycle::archive(
    Todo task, bool wholeSeries, bool archive, bool withSubTasks, bool notify, bool syncData, Tally tally)
{
    // With a tally the refusal is gathered for the caller to report after all its rows; without
    // one this call stands alone.
    const bool allowed = co_await m_service.gate(task, tally);
    if (!allowed) {
        co_return 0;
    }
    if (wholeSeries && !task.groupIndexId.isEmpty()) {
        // Members already archived are left out, so they keep the archive time they have.
        CoreDataQueryDTO membersQuery { .userId = currentUserId(),
            .groupIndexIdList = { task.groupIndexId },
            .archiveStateList = { 0 },
            .syncStateList = kLiveStates };
        const QList<Todo> members = co_await repository().queryCoreDataList(membersQuery);
        // Members refused along the way are reported after the whole series, each on its own.
        const Tally seriesTally = tally ? tally : newTally();
        QStringList ids;
        for (const Todo &member : members) {
            // wholeSeries is false here, which sends each member down the single-row path below;
            // with true, each member would start the series again without end. Notifications are
            // off because one refresh follows the loop.
            co_await this->archive(member, false, archive, true, false, false, seriesTally);
            ids.append(member.todoIndexId);
        }
        if (!tally) {
            seriesTally->showWarnings();
        }
        if (notify) {
            m_service.refreshStream();
            if (syncData) {
                co_await intents().enqueueUpsertMany(ids, kTodo);
                SyncV2All::startPushTask();
            }
        }
        // For a series the result is a plain 1, not a count of the members written.
        co_return 1;
    }
    const Todo written = archive ? archived(task) : unarchived(task);
    const int changed = co_await repository().update(written, false);
    if (!archive) {
        // The walk starts at the task itself, which it writes again with the same flags.
        co_await unArchiveParentTask(written);
    } else if (withSubTasks) {
        co_await archiveSubTask(task);
    }
    co_await finish(task.todoIndexId, notify, syncData);
    co_return changed;
}

QCoro::Task<int> TaskLifecycle::unArchiveParentTask(Todo task)
{
    co_return co_await TaskWalks::markUp(
        &m_service, std::move(task), unarchived, visitedNone(), QStringLiteral("unArchiveParentTask"));
}

QCoro::Task<int> TaskLifecycle::archiveSubTask(Todo task)
{
    // Sub-tasks archived earlier do not match, so they keep their own archivedTime.
    CoreDataQueryDTO filter { .userId = currentUserId(), .typeList = { 1 }, .archiveStateList = { 0 } };
    filter.syncStateList = kLiveStates;
    co_await TaskWalks::markDown(&m_service, task, filter, archived, visitedFrom(task.todoIndexId));
    co_return 0;
}

QCoro::Task<int> TaskLifecycle::archiveAll(QList<TodoWithCategory> rows, bool archive, bool withSubTasks)
{
    const Tally tally = newTally();
    // Held by pointer so that it can be ended before the function does: the loading display is
    // gone by the time the warnings appear.
    auto loading = std::make_unique<LoadingScope>(QStringLiteral("归档中..."));
    for (const TodoWithCategory &row : rows) {
        co_await this->archive(row.todo, false, archive, withSubTasks, false, false, tally);
    }
    m_service.refreshStream();
    loading.reset();
    tally->showWarnings();
    co_await queueRows(rows);
    co_return 0;
}

// --- abandoning ---

QCoro::Task<int> TaskLifecycle::deprecate(TodoWithCategory row, bool abandon, bool detach)
{
    const Todo &task = row.todo;
    const bool allowed = co_await m_service.ensureCanWriteTodoOrToast(task);
    if (!allowed) {
        co_return 0;
    }
    if (!abandon) {
        // Taking back keeps the row's own repeat rule: a detached occurrence already lost it when
        // it was abandoned, and one abandoned with "this and all following" must get its series
        // back. The walk writes the task itself first and then its ancestors, each once.
        const int changed = co_await unDeprecateParentTask(task, false);
        m_service.refreshStream();
        co_await queueOne(task.todoIndexId);
        co_return changed;
    }
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    // Written out here and not through the helper of the same name, because detaching must also
    // end the repeat rule in the same write.
    const Todo abandoned = task.copyWith(
        { .repeatMode = detach ? 0 : task.repeatMode, .deprecated = 1, .deprecatedTime = nowMs() });
    const int result = co_await repository().update(abandoned, false, batch);
    // The original `row` still has its rule, so copyTask can make the next occurrence while the
    // abandoned row drops out of the series. Without detaching, the rule stays on the abandoned
    // row and no next occurrence is made.
    if (detach) {
        co_await m_service.copyTask(row, batch);
    }
    co_await deprecateSubTask(task);
    co_await db->commit(batch);
    m_service.refreshStream();
    co_await queueOne(task.todoIndexId);
    co_return result;
}

QCoro::Task<int> TaskLifecycle::unDeprecateParentTask(Todo task, bool notify)
{
    const int changed = co_await TaskWalks::markUp(
        &m_service, std::move(task), takenBack, visitedNone(), QStringLiteral("unDeprecateParentTask"));
    if (notify) {
        m_service.refreshStream();
    }
    co_return changed;
}

QCoro::Task<int> TaskLifecycle::deprecateSubTask(Todo task)
{
    // Abandoned sub-tasks are filtered out and keep their earlier deprecatedTime. Completion is
    // not filtered on.
    CoreDataQueryDTO filter {
        .userId = currentUserId(), .typeList = { 1 }, .archiveStateList = { 0 }, .deprecatedStateList = { 0 }
    };
    filter.syncStateList = kLiveStates;
    co_await TaskWalks::markDown(&m_service, task, filter, abandoned, visitedFrom(task.todoIndexId));
    co_return 0;
}

// --- the trash ---

QCoro::Task<int> TaskLifecycle::deleteTodo(
    Todo task, bool withSubTasks, bool notify, bool queue, std::optional<Batch> batch, Tally tally)
{
    // Starts a fresh visited set for this task; the recursion inside deleteWalk then shares it.
    co_return co_await deleteWalk(
        std::move(task), withSubTasks, notify, queue, std::move(batch), std::move(tally), visitedNone());
}

QCoro::Task<int> TaskLifecycle::deleteWalk(Todo task, bool withSubTasks, bool notify, bool queue,
    std::optional<Batch> batch, Tally tally, Visited visited)
{
    // Inserted before the first await, so a sub-item that points back to this task is recognised
    // when the walk reaches it.
    visited->insert(task.todoIndexId);
    const bool deletable = co_await mayDelete(task, tally);
    if (!deletable) {
        // Nothing has been written yet, and the children are not looked at either: a refused task
        // keeps its whole sub-tree.
        co_return 0;
    }
    LogUtil::d(QStringLiteral("delete: ") + task.title);
    std::shared_ptr<Database> ownDb;
    // Only a call without a batch opens one. `ownDb` doubles as the mark of that ownership and
    // decides below who commits.
    if (!batch) {
        ownDb = co_await DBHelper::getDB();
        batch = ownDb->batch();
    }
    const int result = co_await repository().deleteTodo(task, batch);
    if (withSubTasks) {
        const CoreDataQueryDTO query = goingWithQuery(task.todoIndexId, currentUserId());
        const QList<Todo> children = co_await repository().queryCoreDataList(query);
        for (const Todo &child : children) {
            if (visited->contains(child.todoIndexId)) {
                LogUtil::w(QStringLiteral("delete 检测到循环引用，跳过: ") + child.todoIndexId);
                continue;
            }
            // The children receive the batch by value, and only the call that opened it commits,
            // so this relies on copies of a Batch sharing their recorded writes. They run without
            // notification because the top call refreshes once.
            co_await deleteWalk(child, true, false, false, batch, tally, visited);
        }
    }
    // A caller's batch is left uncommitted here; deleteAll, for one, commits it after its last
    // row.
    if (ownDb) {
        co_await ownDb->commit(*batch);
    }
    co_await finish(task.todoIndexId, notify, queue);
    co_return result;
}

QCoro::Task<bool> TaskLifecycle::mayDelete(Todo task, Tally tally)
{
    // Sample tasks are the application's own: anyone may clear them away.
    if (task.isSample != 1) {
        const bool allowed = co_await m_service.gate(task, tally);
        if (!allowed) {
            co_return false;
        }
    }
    // The id check applies to sample tasks as well, since a row cannot be deleted without an id
    // whoever owns it.
    co_return !showsMissingIdError(task);
}

// `queue` takes effect only together with `notify`: a silent call neither refreshes nor queues,
// and leaves both to its caller.
QCoro::Task<void> TaskLifecycle::finish(QString todoIndexId, bool notify, bool queue)
{
    if (notify) {
        m_service.refreshStream();
        if (queue) {
            co_await queueOne(todoIndexId);
        }
    }
}

QCoro::Task<int> TaskLifecycle::forceDelete(
    Todo task, bool notify, bool queue, std::optional<Batch> batch, bool includeSub, Tally tally)
{
    co_return co_await forceDeleteWalk(
        std::move(task), notify, queue, std::move(batch), includeSub, std::move(tally), visitedNone());
}

QCoro::Task<int> TaskLifecycle::forceDeleteWalk(Todo task, bool notify, bool queue,
    std::optional<Batch> batch, bool includeSub, Tally tally, Visited visited)
{
    visited->insert(task.todoIndexId);
    const bool deletable = co_await mayDelete(task, tally);
    if (!deletable) {
        co_return 0;
    }
    // Unlike deleteWalk, this opens no batch of its own; when the caller gave none, the repository
    // receives none.
    const int result = co_await repository().forceDelete(task, batch);
    co_await removeLinks(task.todoIndexId);
    if (includeSub) {
        CoreDataQueryDTO query = childrenQuery(task.todoIndexId);
        // Limits the descent to children that are in the trash already: -1 is deleted here, -2 is
        // a confirmed deletion. A live child of the task is not deleted for good along with it.
        query.syncStateList = { -1, -2 };
        const QList<Todo> children = co_await repository().queryCoreDataList(query);
        for (const Todo &child : children) {
            if (!visited->contains(child.todoIndexId)) {
                co_await forceDeleteWalk(child, false, false, batch, true, tally, visited);
            }
        }
    }
    co_await finish(task.todoIndexId, notify, queue);
    co_return result;
}

QCoro::Task<int> TaskLifecycle::forceDeleteSub(
    Batch batch, QList<Todo> deletedSubTasks, QString parentIndexId, Tally tally)
{
    // `parentIndexId` is copied and not moved, because visitedFrom reads it in the same argument
    // list and the order of evaluation is not fixed. A move could leave it empty before it is
    // read.
    co_return co_await forceDeleteSubWalk(std::move(batch), std::move(deletedSubTasks), parentIndexId,
        std::move(tally), visitedFrom(parentIndexId));
}

QCoro::Task<int> TaskLifecycle::forceDeleteSubWalk(
    Batch batch, QList<Todo> deletedSubTasks, QString parentIndexId, Tally tally, Visited visited)
{
    // Each level scans the whole list for entries under its parent. Given B under A and C under B,
    // the call for A deletes B, then calls itself with B and deletes C, and the call for C finds
    // nothing. No query is needed per level.
    for (const Todo &entry : deletedSubTasks) {
        if (entry.parentIndexId != parentIndexId || visited->contains(entry.todoIndexId)) {
            continue;
        }
        visited->insert(entry.todoIndexId);
        // includeSub is false because the next call does the descending from the list already
        // loaded.
        co_await forceDeleteWalk(entry, false, false, batch, false, tally, visited);
        co_await forceDeleteSubWalk(batch, deletedSubTasks, entry.todoIndexId, tally, visited);
    }
    co_return 0;
}

QCoro::Task<int> TaskLifecycle::restore(
    Todo task, bool notify, bool queue, std::optional<Batch> batch, Tally tally)
{
    co_return co_await restoreWalk(
        std::move(task), notify, queue, std::move(batch), std::move(tally), visitedNone());
}

QCoro::Task<int> TaskLifecycle::restoreWalk(
    Todo task, bool notify, bool queue, std::optional<Batch> batch, Tally tally, Visited visited)
{
    visited->insert(task.todoIndexId);
    // A refusal also ends the climb. When an ancestor is refused, the rows below it stay restored
    // and those above it are not reached.
    const bool allowed = co_await m_service.gate(task, tally);
    if (!allowed) {
        co_return 0;
    }
    const int result = co_await repository().restore(task, batch);
    const std::optional<Todo> parent = co_await nextParent(task, visited, QStringLiteral("restore"));
    // The climb brings back the ancestors too, so that a restored sub-task does not hang under a
    // trashed parent. The caller's batch covers the task itself; the ancestors are written without
    // one.
    if (parent) {
        co_await restoreWalk(*parent, false, false, std::nullopt, tally, visited);
    }
    if (notify) {
        m_service.refreshStream();
        if (queue) {
            // The climb may have changed the ancestors, so their ids are queued together with the
            // task's own.
            const QStringList ids = co_await restoreIntentIds(task);
            co_await intents().enqueueUpsertMany(ids, kTodo);
            SyncV2All::startPushTask();
        }
    }
    co_return result;
}

QCoro::Task<QStringList> TaskLifecycle::restoreIntentIds(Todo task)
{
    QStringList ids;
    if (!task.todoIndexId.isEmpty()) {
        ids.append(task.todoIndexId);
    }
    QString parentId = task.parentIndexId;
    int ancestors = 0;
    // Three things end the loop: a top-level row, the limit on ancestors, or an id already
    // collected, which means the links form a loop. For C under B under A the ids become C, B, A,
    // and the empty parent of A stops it.
    while (!parentId.isEmpty() && ancestors < kRestoreAncestorIntents && !ids.contains(parentId)) {
        ids.append(parentId);
        ++ancestors;
        const std::optional<Todo> parent = co_await repository().queryCoreDataWithIndexId(parentId);
        // The chain cannot be followed past a row that is not stored, so the ids collected so far
        // are returned.
        if (!parent) {
            break;
        }
        parentId = parent->parentIndexId;
    }
    co_return ids;
}

QCoro::Task<void> TaskLifecycle::removeLinks(QString todoIndexId)
{
    const TodoTagQueryDTO query
        = { .userId = currentUserId(), .todoIndexIdList = { todoIndexId }, .syncStateList = kLiveStates };
    const QList<TodoTag> links = co_await TodoTagService::instance().queryTodoTagList(query);
    // The tag stream is refreshed only when links were removed, which spares its listeners a
    // rebuild for untagged tasks.
    if (!links.isEmpty()) {
        co_await TodoTagService::instance().deleteList(links);
        TodoTagService::instance().refreshStream();
    }
}

QCoro::Task<int> TaskLifecycle::deleteAll(QList<TodoWithCategory> rows, bool withSubTasks)
{
    const Tally tally = newTally();
    auto loading = std::make_unique<LoadingScope>(QStringLiteral("删除中..."));
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    for (const TodoWithCategory &row : rows) {
        // Passing the batch keeps deleteWalk from committing row by row; the rows are committed
        // together after the loop.
        co_await deleteTodo(row.todo, withSubTasks, false, false, batch, tally);
    }
    co_await db->commit(batch);
    loading.reset();
    reportBulk(tally, QStringLiteral("已删除"));
    m_service.refreshStream();
    co_await queueRows(rows);
    co_return 0;
}

QCoro::Task<int> TaskLifecycle::forceDeleteAll(QList<TodoWithCategory> rows, bool withSubTasks)
{
    const Tally tally = newTally();
    auto loading = std::make_unique<LoadingScope>(QStringLiteral("永久删除中..."));
    QList<Todo> deletedSubTasks;
    if (withSubTasks) {
        // Loads the trashed rows that have a parent, by excluding the empty parent id. This is
        // read once before anything is deleted and then serves every selected row.
        const CoreDataQueryDTO query {
            .userId = currentUserId(), .syncStateList = { -1, -2 }, .inverseParentIndexIdList = { QString() }
        };
        deletedSubTasks = co_await repository().queryCoreDataList(query);
    }
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    for (const TodoWithCategory &row : rows) {
        // includeSub is false because forceDeleteSub handles the sub-tasks from the preloaded
        // list, which saves a query for each task.
        co_await forceDelete(row.todo, false, false, batch, false, tally);
        if (withSubTasks) {
            co_await forceDeleteSub(batch, deletedSubTasks, row.todo.todoIndexId, tally);
        }
    }
    co_await db->commit(batch);
    loading.reset();
    reportBulk(tally, QStringLiteral("已永久删除"));
    m_service.refreshStream();
    co_await queueRows(rows);
    co_return 0;
}

QCoro::Task<int> TaskLifecycle::restoreAll(QList<TodoWithCategory> rows)
{
    const Tally tally = newTally();
    auto loading = std::make_unique<LoadingScope>(QStringLiteral("恢复中..."));
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    // Started once and not restarted per row, so the logged times add up: two rows of 30 ms and 20
    // ms log 30 and then 50. The commit comes after the last reading and is not included.
    QElapsedTimer elapsed;
    elapsed.start();
    for (const TodoWithCategory &row : rows) {
        LogUtil::d(QStringLiteral("恢复: ") + row.todo.title);
        co_await restore(row.todo, false, false, batch, tally);
        LogUtil::d(QStringLiteral("恢复完成: ") + row.todo.title + QStringLiteral(", 耗时: ")
            + QString::number(elapsed.elapsed()));
    }
    LogUtil::d(QStringLiteral("恢复完成，耗时: ") + QString::number(elapsed.elapsed()));
    co_await db->commit(batch);
    m_service.refreshStream();
    loading.reset();
    reportBulk(tally, QStringLiteral("已全部恢复"));
    co_await queueRows(rows);
    co_return 0;
}

QCoro::Task<QStringList> TaskLifecycle::deleteByCategoryIndexId(QString categoryIndexId)
{
    // One transaction: an upload run never finds some of the tasks trashed and the rest not.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // User and time are captured before the job is handed over, so the worker reads no session
    // state and all the rows get the same deletion time.
    std::function<CategoryTrash(SqlConnection &)> job
        = [categoryIndexId, userId = currentUserId(), now = nowMs()](SqlConnection &c) {
              return c.immediateTransaction([&] {
                  CategoryTrash out;
                  // The empty `listOf` leaves the tasks in their category. Selecting and trashing
                  // share the transaction, so the set of tasks cannot change between the two.
                  trashCategoryTasksOn(c, categoryIndexId, userId, now, {}, out);
                  return out;
              });
          };
    QCoro::Task<CategoryTrash> trashing = db->run(std::move(job));
    const CategoryTrash done = co_await trashing;
    // Shown only after the job has returned, since the worker merely collects the texts.
    showTrashProblems(done);
    co_return done.selected;
}

void TaskLifecycle::trashCategoryTasksOn(SqlConnection &c, const QString &categoryIndexId, qint64 userId,
    qint64 nowMs, const std::function<QString(const QString &)> &listOf, CategoryTrash &out)
{
    // Shared by all tasks of the category, so a row met under one task is not written again under
    // another.
    QSet<QString> visited;
    for (const Todo &task : tasksOn(c, categoryTasksQuery(categoryIndexId, userId))) {
        // Recorded before the walk, so the result names the selected top-level tasks, refused ones
        // included. Sub-items trashed with them are not listed.
        out.selected.append(task.todoIndexId);
        if (!visited.contains(task.todoIndexId)) {
            trashWalkOn(c, task, userId, nowMs, listOf, visited, out);
        }
    }
}

// Missing-id problems come up as errors and refusals as warnings, one toast for each text
// collected.
void TaskLifecycle::showTrashProblems(const CategoryTrash &trash)
{
    for (const QString &error : trash.missingIds) {
        ToastUtil::showError(error);
    }
    for (const QString &warning : trash.refusals) {
        ToastUtil::showWarning(warning);
    }
}

} // namespace tarnwick
