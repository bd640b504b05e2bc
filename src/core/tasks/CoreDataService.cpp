/*
 * Carries out task changes in a set order: check that the user may write, work out repeat dates
 * where they matter, write through the repository, refresh the listeners, queue upload intents and
 * start the push. Creating, duplicating, manual ordering and rescheduling are done here;
 * completion, trash, category moves, field edits and reads go to helper objects the service owns.
 * Duplicating and moving a list to a date gather their rows in one Batch, which must be committed
 * before the refresh and the intents, as reads see committed rows only. Reordering leaves its
 * upload to a separate syncAfterReorder call.
 */
#include "core/tasks/CoreDataService.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/categories/TagService.h"
#include "core/categories/TodoTagService.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/tasks/NextRepeatDates.h"
#include "core/tasks/TaskCompletion.h"
#include "core/tasks/TaskFieldEdits.h"
#include "core/tasks/TaskLifecycle.h"
#include "core/tasks/TaskMoves.h"
#include "core/tasks/TaskReads.h"
#include "core/tasks/TaskServiceSupport.h"
#include "core/tasks/TodoDates.h"
#include "core/tasks/TodoWritePermission.h"
#include "core/tasks/TrendMath.h"
#include "core/tasks/TrendReorder.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QDateTime>

namespace tarnwick {

using namespace taskservice;

namespace {

// A new record made from `source` under `newId` below `parentIndexId`: never sent, and its own
// repeat series (the repository makes the new id the series id).
Todo seriesCopy(const Todo &source, const QString &newId, const QString &parentIndexId)
{
    // Fields not named here keep the source's values, among them the completed, archived and
    // deleted marks; freshCopy clears those on top. The sync fields must go back to 0, or the copy
    // would pass for the already uploaded source.
    return source.copyWith({ .id = noId,
        .todoIndexId = newId,
        .parentIndexId = parentIndexId,
        .groupIndexId = QString(),
        .number = 1,
        .syncState = 0,
        .syncTime = 0,
        .uuid = 0,
        .version = 0 });
}

// The fresh, open, never-uploaded copy of `source` that duplicating and sub-task copying make.
Todo freshCopy(const Todo &source, const QString &newId, const QString &parentIndexId)
{
    return seriesCopy(source, newId, parentIndexId)
        .copyWith({ .generateTime = 0,
            .completeTime = 0,
            .focusLength = 0,
            .complete = 0,
            .archived = 0,
            .archivedTime = 0,
            .deleteTime = 0,
            .deprecated = 0,
            .deprecatedTime = 0 });
}

} // namespace

CoreDataService &CoreDataService::instance()
{
    // Built on first use and kept for the life of the process; C++ makes this initialisation
    // happen once even when threads race for it.
    static CoreDataService service;
    return service;
}

// The helpers receive a reference to a service that is still being built. Their constructors
// should do no more than keep it, because other helpers may not exist yet.
CoreDataService::CoreDataService()
    : m_reads(std::make_unique<TaskReads>())
    , m_completion(std::make_unique<TaskCompletion>(*this))
    , m_lifecycle(std::make_unique<TaskLifecycle>(*this))
    , m_moves(std::make_unique<TaskMoves>(*this))
    , m_fieldEdits(std::make_unique<TaskFieldEdits>(*this))
{
}

// Defined here, where the helper classes are complete, because the unique_ptr members need the
// full types to destroy them.
CoreDataService::~CoreDataService() = default;

// --- write permission ---

QCoro::Task<bool> CoreDataService::canCurrentUserWriteTodo(Todo todo)
{
    const qint64 userId = currentUserId();
    const TodoWritePermission::Answer answer = TodoWritePermission::decide(userId, todo);
    // The user id and the task alone often settle the question; the database is asked only when
    // membership decides.
    if (answer != TodoWritePermission::Answer::askMembership) {
        co_return answer == TodoWritePermission::Answer::allow;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // The job holds its own copies of the id and the task, so it depends on nothing in this
    // coroutine while the database runs it.
    std::function<bool(SqlConnection &)> job
        = [userId, todo](SqlConnection &c) { return TodoWritePermission::mayWriteOn(c, userId, todo); };
    QCoro::Task<bool> asking = db->run(std::move(job));
    co_return co_await asking;
}

QCoro::Task<bool> CoreDataService::ensureCanWriteTodoOrToast(Todo todo)
{
    const bool allowed = co_await canCurrentUserWriteTodo(todo);
    if (allowed) {
        co_return true;
    }
    // The toast is shown here, so callers that get false just stop and say nothing more.
    ToastUtil::showWarning(TodoWritePermission::refusalText(todo));
    co_return false;
}

QCoro::Task<bool> CoreDataService::gate(Todo todo, std::shared_ptr<RefusalTally> tally)
{
    // Without a tally the refusal is shown at once. With one it is only recorded, so work over
    // many rows can show its warnings together at the end instead of one toast per row.
    if (!tally) {
        co_return co_await ensureCanWriteTodoOrToast(todo);
    }
    const bool allowed = co_await canCurrentUserWriteTodo(todo);
    if (!allowed) {
        tally->record(TodoWritePermission::refusalText(todo));
    }
    co_return allowed;
}

QCoro::Task<bool> CoreDataService::ensureCanCreateInCategoryOrToast(QString categoryIndexId)
{
    const qint64 userId = currentUserId();
    // Nobody signed in (an id below 1) or no category means there is no membership to ask about,
    // so creating is allowed.
    if (userId < 1 || categoryIndexId.isEmpty()) {
        co_return true;
    }
    const QString root = co_await CategoryDao::instance().getRootCategoryIndexId(categoryIndexId);
    // No root could be found for the category, so there is no owner or member list to hold against
    // the user.
    if (root.isEmpty()) {
        co_return true;
    }
    // A root the user created, or one nobody shares, is the user's own; in a root shared by
    // someone else only an active member allowed to write may add items.
    const std::optional<CategoryEntity> rootRow
        = co_await CategoryDao::instance().getCategoryWithIndexId(root);
    bool allowed = rootRow && rootRow->ownerId == userId;
    if (!allowed) {
        const std::optional<CategoryMember> member
            = co_await CategoryMemberDao::instance().queryOne(root, userId);
        const qint64 activeMembers
            = co_await CategoryMemberDao::instance().queryActiveMemberCountByRootIdOne(root);
        const bool sharedByOther = rootRow && rootRow->ownerId > 0;
        // A member row decides by itself when there is one. Without it, creation is allowed only
        // if the root has no known owner and no active members. For user 5, a root owned by user 7
        // is refused, a root with owner 0 and no members is allowed, and the same root with 2
        // active members is refused.
        allowed
            = member ? TodoWritePermission::byMembership(root, member) : !sharedByOther && activeMembers == 0;
    }
    if (!allowed) {
        // There is no stored task to name yet, so the text is made from an empty one.
        ToastUtil::showWarning(TodoWritePermission::refusalText(Todo {}));
    }
    co_return allowed;
}

// --- create and edit ---

QCoro::Task<int> CoreDataService::insert(Todo todo)
{
    const bool allowed = co_await ensureCanCreateInCategoryOrToast(todo.categoryIndexId);
    if (!allowed) {
        co_return 0;
    }
    // Worked out before the write, so the row is stored with its coming dates and needs no second
    // update.
    const QStringList dates = co_await preCalculateNextRepeatDates(todo);
    todo.nextRepeatDates = NextRepeatDates::toJsonText(dates);
    co_await repository().insert(todo, true);
    if (!todo.todoIndexId.isEmpty()) {
        // Queued after the insert has been committed, so the push finds the row that the intent
        // names.
        co_await intents().enqueueUpsert(todo.todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
    co_return 0;
}

QCoro::Task<QString> CoreDataService::insertWithTagStringList(Todo todo, QStringList tagTitles)
{
    const bool allowed = co_await ensureCanCreateInCategoryOrToast(todo.categoryIndexId);
    if (!allowed) {
        co_return QString();
    }
    const QStringList dates = co_await preCalculateNextRepeatDates(todo);
    // The id is made here and not left to the repository, because the tag links and the return
    // value need it.
    const QString newId = GenerateUtil::generateIndexId();
    todo.todoIndexId = newId;
    todo.nextRepeatDates = NextRepeatDates::toJsonText(dates);
    // Not notified yet: listeners would see the task without its tags. The refresh below comes
    // once the links are stored.
    co_await repository().insert(todo, false);

    QList<Tag> newTags;
    for (const QString &title : tagTitles) {
        newTags.append(Tag { .title = title });
    }
    co_await TagService::instance().insertList(newTags);
    // The records made above carry only titles, so the tags are read back by title to get the ids
    // that the links point to.
    const QList<Tag> tags = co_await TagService::instance().queryTagListWithSearchTextList(tagTitles);
    QList<TodoTag> links;
    QStringList tagIds;
    for (const Tag &tag : tags) {
        links.append(newLink(newId, tag.tagIndexId));
        tagIds.append(tag.tagIndexId);
    }
    co_await TodoTagService::instance().insertList(links);

    refreshStream();
    TagService::instance().refreshStream();

    co_await intents().enqueueUpsert(newId, kTodo);
    co_await intents().enqueueUpsertMany(tagIds, kTag);
    // Narrowed to this task and these tags, so links of other tasks are not queued along with
    // them.
    const TodoTagQueryDTO newLinks { .userId = currentUserId(),
        .todoIndexIdList = { newId },
        .tagIndexIdList = tagIds,
        .syncStateList = { 0, 1, 100, -1 } };
    // The links are read back from the database because the intents need the ids of the stored
    // link rows.
    const QList<TodoTag> stored = co_await TodoTagService::instance().queryTodoTagList(newLinks);
    co_await intents().enqueueUpsertMany(linkIds(stored), kTodoTag);
    SyncV2All::startPushTask();
    co_return newId;
}

QCoro::Task<int> CoreDataService::update(Todo todo)
{
    const bool allowed = co_await ensureCanWriteTodoOrToast(todo);
    if (!allowed) {
        co_return 0;
    }
    // The repository commits and, with `true`, refreshes the listeners before this returns.
    const int changed = co_await repository().update(todo, true);
    // A record whose row is gone (deleted elsewhere, or never stored) has nothing to upload.
    if (changed > 0 && !todo.todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(todo.todoIndexId, kTodo);
        SyncV2All::startPushTask();
    }
    // 0 stands both for a refused write and for a row that is no longer there.
    co_return changed;
}

// --- reads ---

QCoro::Task<std::optional<Todo>> CoreDataService::queryCoreDataWithIndexId(QString todoIndexId)
{
    // Not a coroutine itself: the helper's task is returned as it is, with the argument moved into
    // the helper's call. The other forwarding methods below work the same way.
    return m_reads->queryCoreDataWithIndexId(std::move(todoIndexId));
}

QCoro::Task<QList<Todo>> CoreDataService::queryCoreDataWithIndexIds(QStringList todoIndexIds)
{
    return m_reads->queryCoreDataWithIndexIds(std::move(todoIndexIds));
}

QCoro::Task<std::optional<TodoWithCategory>> CoreDataService::queryTodoWithCategory(QString todoIndexId)
{
    return m_reads->queryTodoWithCategory(std::move(todoIndexId));
}

std::unique_ptr<LiveQuery<TodoListChange>> CoreDataService::watchTodoWithCategoryChanges(CoreDataQueryDTO query)
{
    return m_reads->watchTodoWithCategoryChanges(std::move(query));
}

std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> CoreDataService::watchTodoWithCategoryList(
    CoreDataQueryDTO query)
{
    return m_reads->watchTodoWithCategoryList(std::move(query));
}

std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> CoreDataService::watchTodoWithCategory(
    QString todoIndexId)
{
    return m_reads->watchTodoWithCategory(std::move(todoIndexId));
}

void CoreDataService::refreshStream()
{
    m_reads->refreshStream();
}

// --- duplicating ---

QCoro::Task<QString> CoreDataService::duplicateTodo(TodoWithCategory source)
{
    // Copying makes a new task, so the right to create in the category is checked, not the right
    // to edit the source.
    const bool allowed = co_await ensureCanCreateInCategoryOrToast(source.todo.categoryIndexId);
    if (!allowed) {
        co_return QString();
    }
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    // The copy, its sub-tasks and all tag links gather in this one batch, so a failed commit
    // leaves no half-copied tree.
    Batch batch = db->batch();
    const QString newId = GenerateUtil::generateIndexId();
    // The copy keeps the source's parent and so appears beside it. Its repeat dates are worked out
    // anew, since it starts a series of its own.
    const Todo copy
        = co_await m_completion->withRepeatDates(freshCopy(source.todo, newId, source.todo.parentIndexId));
    co_await repository().insert(copy, false, batch);
    for (const Tag &tag : tagsOf(source)) {
        co_await TodoTagService::instance().insert(newLink(newId, tag.tagIndexId), batch);
    }
    // Starts with the source's id so that a loop in the parent links ends. If A has child B and B
    // has child A, B is copied under the new A, and A is skipped when it turns up below B.
    auto visited = std::make_shared<QSet<QString>>(QSet<QString> { source.todo.todoIndexId });
    co_await copySubTaskWalk(source, batch, newId, visited);
    co_await db->commit(batch);

    // Has to follow the commit; before it, a query made by a listener would not find the copies.
    refreshStream();
    TodoTagService::instance().refreshStream();
    co_await intents().enqueueUpsert(newId, kTodo);
    const TodoTagQueryDTO copyLinks {
        .userId = currentUserId(), .todoIndexIdList = { newId }, .syncStateList = { 0, 1, 100, -1 }
    };
    // Possible only now that the batch is committed, as the query would not see links still
    // waiting in it.
    const QList<TodoTag> links = co_await TodoTagService::instance().queryTodoTagList(copyLinks);
    co_await intents().enqueueUpsertMany(linkIds(links), kTodoTag);
    SyncV2All::startPushTask();
    co_return newId;
}

QCoro::Task<Todo> CoreDataService::ownCopy(Todo source, QString newId, QString newParentId)
{
    // Unlike freshCopy this keeps the source's state, such as a completed mark, and changes only
    // identity, parent, sync fields and repeat dates.
    co_return co_await m_completion->withRepeatDates(seriesCopy(source, newId, newParentId));
}

QCoro::Task<int> CoreDataService::copySubTask(TodoWithCategory source, Batch batch, QString newParentId)
{
    // A new set for each call, holding the source itself. The copies only join `batch`; committing
    // it is up to the caller.
    auto visited = std::make_shared<QSet<QString>>(QSet<QString> { source.todo.todoIndexId });
    co_return co_await copySubTaskWalk(std::move(source), std::move(batch), std::move(newParentId), visited);
}

QCoro::Task<int> CoreDataService::copySubTaskWalk(
    TodoWithCategory source, Batch batch, QString newParentId, Visited visited)
{
    // Narrows the walk to direct children of type 1 that are neither archived nor abandoned. What
    // is filed below a child left out here is not reached either.
    const CoreDataQueryDTO childQuery { .userId = currentUserId(),
        .parentIndexIdList = { source.todo.todoIndexId },
        .typeList = { 1 },
        .archiveStateList = { 0 },
        .deprecatedStateList = { 0 },
        .syncStateList = { 0, 1, 100 } };
    // Reads committed rows only, so copies waiting in the batch are not picked up and copied
    // again.
    const QList<TodoWithCategory> children = co_await repository().queryTodoWithCategoryList(childQuery);
    for (const TodoWithCategory &child : children) {
        if (visited->contains(child.todo.todoIndexId)) {
            LogUtil::w(QStringLiteral("copySubTask 检测到循环引用，跳过: ") + child.todo.todoIndexId);
            continue;
        }
        // Marked before going down, so a loop through this child is noticed further below.
        visited->insert(child.todo.todoIndexId);
        const QString childId = GenerateUtil::generateIndexId();
        // The copied child hangs under the copied parent, not under the original one.
        const Todo copy = co_await m_completion->withRepeatDates(freshCopy(child.todo, childId, newParentId));
        co_await repository().insert(copy, false, batch);
        for (const Tag &tag : tagsOf(child)) {
            co_await TodoTagService::instance().insert(newLink(childId, tag.tagIndexId), batch);
        }
        // Goes depth first: the new child id becomes the parent id for the next level. The shared
        // set makes one guard cover the whole tree.
        co_await copySubTaskWalk(child, batch, childId, visited);
    }
    co_return 0;
}

// --- manual order ---

QCoro::Task<ReorderResult> CoreDataService::reorder(QList<TodoWithCategory> rows, int gap, int oldIndex)
{
    // A bad row index is refused, since there is no task to move; a bad gap is only pulled into
    // range further down.
    if (oldIndex < 0 || oldIndex >= rows.size()) {
        LogUtil::e(QStringLiteral("reorder: 位置越界 ") + QString::number(oldIndex));
        co_return ReorderResult::refused();
    }
    const Todo moved = rows.at(oldIndex).todo;
    const bool allowed = co_await ensureCanWriteTodoOrToast(moved);
    if (!allowed) {
        co_return ReorderResult::refused();
    }
    // A gap is a place between rows: 0 is before the first and rows.size() after the last. With 5
    // rows, a gap of 9 becomes 5 and a gap of -1 becomes 0.
    gap = std::clamp(gap, 0, static_cast<int>(rows.size()));
    QList<qint64> trends;
    for (const TodoWithCategory &row : rows) {
        trends.append(row.todo.trend);
    }
    const qint64 step = GenerateUtil::generateTrendDelta();
    // Works on the order keys alone and gives the moved task's new key, along with the rows that
    // must make way when the gap is too narrow for it.
    const TrendReorder::Plan plan = TrendReorder::plan(trends, gap, step);
    QStringList pushed;
    if (!plan.pushed.isEmpty()) {
        // The rows on either side of the gap are gap - 1 and gap. They are pushed with the same
        // step the plan was made with, so that the new key fits between them.
        pushed = co_await checkNeighborTrend(rows, step, gap - 1, gap);
    }
    const Todo movedRow = moved.copyWith({ .trend = plan.newTrend });
    // Written after the pushed neighbours, which are not notified, so the one refresh sent here
    // shows the whole new order. Should the pushed run include the moved task, its planned key
    // still wins.
    co_await repository().update(movedRow, true);

    ReorderResult result { .accepted = true, .changedIds = {} };
    if (!moved.todoIndexId.isEmpty()) {
        result.changedIds.append(moved.todoIndexId);
    }
    for (const QString &id : pushed) {
        // Keeps the moved task from being listed twice when the pushed run includes it.
        if (!result.changedIds.contains(id)) {
            result.changedIds.append(id);
        }
    }
    co_return result;
}

QCoro::Task<QStringList> CoreDataService::checkNeighborTrend(
    QList<TodoWithCategory> rows, qint64 step, int previousIndex, int index)
{
    QList<qint64> trends;
    for (const TodoWithCategory &row : rows) {
        trends.append(row.todo.trend);
    }
    QStringList ids;
    // At either end of the list there is no pair to push apart. With 5 rows, gap 0 gives
    // previousIndex -1 and gap 5 gives index 5, and both stop here.
    if (previousIndex < 0 || index >= rows.size()) {
        co_return ids;
    }
    for (int i : TrendReorder::pushRun(trends, step, previousIndex, index)) {
        const Todo &todo = rows.at(i).todo;
        // The key is raised by one step: with a step of 100, a row at 500 goes to 600.
        const Todo pushedRow = todo.copyWith({ .trend = TrendMath::add(todo.trend, step) });
        // Each pushed row is committed on its own and without a refresh; reorder sends that with
        // the moved task.
        co_await repository().update(pushedRow, false);
        // A row without an id cannot be named in an upload, so it is left out of the result.
        if (!todo.todoIndexId.isEmpty()) {
            ids.append(todo.todoIndexId);
        }
    }
    co_return ids;
}

QCoro::Task<void> CoreDataService::syncAfterReorder(QStringList todoIndexIds)
{
    if (todoIndexIds.isEmpty()) {
        co_return;
    }
    // Ids gathered over several drags can repeat, and one intent per task is enough, because the
    // upload is queued after the final order is stored.
    todoIndexIds.removeDuplicates();
    co_await intents().enqueueUpsertMany(todoIndexIds, kTodo);
    SyncV2All::startPushTask();
}

// --- completing and repeat series ---

QCoro::Task<int> CoreDataService::completeTask(TodoWithCategory item, bool complete)
{
    // The arguments are moved into the helper's call, so the caller need not keep the item while
    // the returned task runs.
    return m_completion->completeTask(std::move(item), complete);
}

QCoro::Task<int> CoreDataService::completeSubTask(Todo parent)
{
    return m_completion->completeSubTask(std::move(parent));
}

QCoro::Task<int> CoreDataService::unCompleteParentTask(Todo row, bool notify)
{
    return m_completion->unCompleteParentTask(std::move(row), notify);
}

QCoro::Task<int> CoreDataService::resetCompleteList(QList<Todo> rows)
{
    return m_completion->resetCompleteList(std::move(rows));
}

QCoro::Task<int> CoreDataService::copyTask(TodoWithCategory item, Batch batch)
{
    return m_completion->copyTask(std::move(item), std::move(batch));
}

QCoro::Task<bool> CoreDataService::hasRepeatTaskOnDate(QDate date, QString groupIndexId)
{
    return m_completion->hasRepeatTaskOnDate(date, std::move(groupIndexId));
}

QCoro::Task<void> CoreDataService::checkAndSupplementRepeatTasksOnStartup()
{
    return m_completion->checkAndSupplementRepeatTasksOnStartup();
}

QCoro::Task<void> CoreDataService::batchUpdateRepeatTasksDates(QList<Todo> rows)
{
    return m_completion->batchUpdateRepeatTasksDates(std::move(rows));
}

QCoro::Task<QStringList> CoreDataService::preCalculateNextRepeatDates(Todo todo)
{
    return m_completion->preCalculateNextRepeatDates(std::move(todo));
}

// --- archiving, abandoning and the trash ---

QCoro::Task<int> CoreDataService::archive(
    Todo task, bool wholeSeries, bool archive, bool withSubTasks, bool notify, bool syncData)
{
    return m_lifecycle->archive(
        std::move(task), wholeSeries, archive, withSubTasks, notify, syncData, nullptr);
}

QCoro::Task<int> CoreDataService::unArchiveParentTask(Todo task)
{
    return m_lifecycle->unArchiveParentTask(std::move(task));
}

QCoro::Task<int> CoreDataService::archiveSubTask(Todo task)
{
    return m_lifecycle->archiveSubTask(std::move(task));
}

QCoro::Task<int> CoreDataService::archiveAll(QList<TodoWithCategory> rows, bool archive, bool withSubTasks)
{
    return m_lifecycle->archiveAll(std::move(rows), archive, withSubTasks);
}

QCoro::Task<int> CoreDataService::deprecate(TodoWithCategory row, bool abandon, bool detach)
{
    return m_lifecycle->deprecate(std::move(row), abandon, detach);
}

QCoro::Task<int> CoreDataService::unDeprecateParentTask(Todo task, bool notify)
{
    return m_lifecycle->unDeprecateParentTask(std::move(task), notify);
}

QCoro::Task<int> CoreDataService::deprecateSubTask(Todo task)
{
    return m_lifecycle->deprecateSubTask(std::move(task));
}

QCoro::Task<int> CoreDataService::deleteTodo(
    Todo task, bool withSubTasks, bool notify, bool queue, std::optional<Batch> batch)
{
    return m_lifecycle->deleteTodo(std::move(task), withSubTasks, notify, queue, std::move(batch), nullptr);
}

QCoro::Task<int> CoreDataService::forceDelete(
    Todo task, bool notify, bool queue, std::optional<Batch> batch, bool includeSub)
{
    return m_lifecycle->forceDelete(std::move(task), notify, queue, std::move(batch), includeSub, nullptr);
}

QCoro::Task<int> CoreDataService::forceDeleteSub(
    Batch batch, QList<Todo> deletedSubTasks, QString parentIndexId)
{
    // The batch is required here, whereas forceDelete above can go without one.
    return m_lifecycle->forceDeleteSub(
        std::move(batch), std::move(deletedSubTasks), std::move(parentIndexId), nullptr);
}

QCoro::Task<int> CoreDataService::restore(Todo task, bool notify, bool queue, std::optional<Batch> batch)
{
    return m_lifecycle->restore(std::move(task), notify, queue, std::move(batch), nullptr);
}

QCoro::Task<int> CoreDataService::deleteAll(QList<TodoWithCategory> rows, bool withSubTasks)
{
    return m_lifecycle->deleteAll(std::move(rows), withSubTasks);
}

QCoro::Task<int> CoreDataService::forceDeleteAll(QList<TodoWithCategory> rows, bool withSubTasks)
{
    return m_lifecycle->forceDeleteAll(std::move(rows), withSubTasks);
}

QCoro::Task<int> CoreDataService::restoreAll(QList<TodoWithCategory> rows)
{
    return m_lifecycle->restoreAll(std::move(rows));
}

QCoro::Task<QStringList> CoreDataService::deleteByCategoryIndexId(QString categoryIndexId)
{
    return m_lifecycle->deleteByCategoryIndexId(std::move(categoryIndexId));
}

// --- rescheduling ---

QCoro::Task<int> CoreDataService::changeDateTime(Todo current, Todo edited)
{
    // Judged on the task as it was, so the edited values have no say in whether the edit is
    // allowed.
    const bool allowed = co_await ensureCanWriteTodoOrToast(current);
    if (!allowed) {
        co_return 0;
    }
    // The stored repeat dates follow from the date and repeat fields, so they are worked out again
    // before the row is written; otherwise the old schedule would stay in it.
    const Todo row = co_await m_completion->withRepeatDates(edited);
    const int changed = co_await repository().update(row, true);
    if (!row.todoIndexId.isEmpty()) {
        co_await intents().enqueueUpsert(row.todoIndexId, kTodo);
    }
    SyncV2All::startPushTask();
    // 1 when the row was written, 0 when it was no longer there.
    co_return changed;
}

QCoro::Task<int> CoreDataService::moveListToDate(QList<TodoWithCategory> tasks, QDate date)
{
    const std::shared_ptr<Database> db = co_await DBHelper::getDB();
    Batch batch = db->batch();
    QStringList ids;
    // Shared by all rows of this call, so refusals are gathered and shown once the allowed moves
    // are committed.
    const Tally refusals = newTally();
    for (const TodoWithCategory &entry : tasks) {
        QCoro::Task<int> moving = moveToDate(entry.todo, batch, date, refusals);
        // Awaited one by one, so the rows join the batch in list order.
        co_await moving;
        ids.append(entry.todo.todoIndexId);
    }
    // Nothing has reached the database before this point; the allowed moves are written together.
    co_await db->commit(batch);
    refusals->showWarnings();
    refreshStream();
    co_await intents().enqueueUpsertMany(ids, kTodo);
    SyncV2All::startPushTask();
    co_return 0;
}

QCoro::Task<int> CoreDataService::moveToDate(Todo task, Batch batch, QDate date, Tally tally)
{
    const bool allowed = co_await gate(task, tally);
    // A refused task adds nothing to the batch, and the loop in moveListToDate goes on with the
    // next one.
    if (!allowed) {
        co_return 0;
    }
    Todo moved = TodoDates::withDate(task, date);
    // A period has an end date as well, which must move along with the start or it would stay at
    // the old place.
    if (task.isPeriod == 1) {
        constexpr qint64 kMinimumSpanMs = 1800000;
        const std::optional<QDate> start = TodoDates::startDateNormalised(task);
        const std::optional<QDate> end = TodoDates::endDateOf(task);
        qint64 span = kMinimumSpanMs;
        // The length counts only when both dates are known and the end is on a later day;
        // otherwise the 1800000 ms minimum, half an hour, stands.
        if (start && end && *end > *start) {
            // Measured from midnight to midnight, so times of day do not count. A period from the
            // 10th to the 13th is 3 days, 259200000 ms when each day has 24 hours; moved to the
            // 20th it ends on the 23rd.
            span = start->startOfDay().msecsTo(end->startOfDay());
        }
        // Only the date of the sum is used. The half-hour minimum therefore never leaves the new
        // day, and a period of one day begins and ends on `date`.
        moved = TodoDates::withEndDate(moved, date.startOfDay().addMSecs(span).date());
    }
    // Done last, when start and end are both final, because the repeat dates are derived from the
    // moved task.
    moved = co_await m_completion->withRepeatDates(moved);
    // A batched update counts as 0, so this method gives 0 for an allowed move too, and the result
    // cannot be used to tell the two apart.
    co_return co_await repository().update(moved, false, batch);
}

// --- moving between categories ---

QCoro::Task<int> CoreDataService::changeCategory(Todo task, QString targetCategoryIndexId)
{
    return m_moves->changeCategory(std::move(task), std::move(targetCategoryIndexId));
}

QCoro::Task<int> CoreDataService::changeSubCategory(Todo task, Batch batch, QString targetCategoryIndexId)
{
    // Built before `task` is moved in the next statement, which would leave its id unusable. It is
    // a new set for each call, begun from the task's own id.
    const Visited visited = visitedFrom(task.todoIndexId);
    return m_moves->changeSubCategory(std::move(task), std::move(batch), std::move(targetCategoryIndexId), visited);
}

QCoro::Task<bool> CoreDataService::ensureCategoryFamilyAllowedOrToast(Todo task, QString targetCategoryIndexId)
{
    return m_moves->ensureCategoryFamilyAllowedOrToast(std::move(task), std::move(targetCategoryIndexId));
}

QCoro::Task<bool> CoreDataService::isAncestorOrSelf(QString ancestorIndexId, QString todoIndexId)
{
    return m_moves->isAncestorOrSelf(std::move(ancestorIndexId), std::move(todoIndexId));
}

// --- field edits ---

QCoro::Task<int> CoreDataService::changeType(Todo record, std::optional<CategoryEntity> category, CoreDataType type)
{
    return m_fieldEdits->changeType(std::move(record), std::move(category), type);
}

QCoro::Task<int> CoreDataService::changeImportantLevel(Todo record, qint64 level)
{
    return m_fieldEdits->changeImportantLevel(std::move(record), level);
}

QCoro::Task<int> CoreDataService::pinToTop(Todo record, bool pinned)
{
    return m_fieldEdits->pinToTop(std::move(record), pinned);
}

QCoro::Task<int> CoreDataService::changeExpanded(Todo record, bool expanded)
{
    return m_fieldEdits->changeExpanded(std::move(record), expanded);
}

QCoro::Task<void> CoreDataService::updateTodoAssignedTo(qint64 assigneeUserId, Todo record)
{
    return m_fieldEdits->updateTodoAssignedTo(assigneeUserId, std::move(record));
}

} // namespace tarnwick
