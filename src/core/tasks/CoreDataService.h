#pragma once

#include "core/db/Batch.h"
#include "core/db/LiveQuery.h"
#include "core/model/CategoryEntity.h"
#include "core/model/CoreDataQueryDTO.h"
#include "core/model/CoreDataType.h"
#include "core/model/Todo.h"
#include "core/model/TodoListChange.h"
#include "core/model/TodoWithCategory.h"
#include "core/tasks/ReorderResult.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwick {

class TaskCompletion;
class TaskFieldEdits;
class TaskLifecycle;
class TaskMoves;
class TaskReads;
namespace taskservice {
struct RefusalTally;
}

// Every write rule for tasks, memos and notes. Pages reach it through CoreDataOperations.
//
// The write pipeline of every operation: the write-permission gate for the task the user acted
// on (a refusal shows one warning toast, writes nothing and ends normally); the row writes through
// CoreDataRepository (a multi-row operation in one batch, committed once, then one change-stream
// event); an upload intent for the ids the operation names; then an upload request. Cascades over
// sub-tasks and parents ask the gate silently and skip refused rows.
//
// Walks over parents and sub-tasks remember the rows they visited, so a loop of parent ids in
// stored or synced data ends the walk instead of hanging the application.
//
// Database errors are not caught: they fail the returned task and reach the page that acted.
class CoreDataService
{
public:
    static CoreDataService &instance();

    // --- write permission ---
    // Whether the signed-in user may change the task (see TodoWritePermission).
    QCoro::Task<bool> canCurrentUserWriteTodo(Todo todo);
    // The same answer; a refusal shows the warning toast.
    QCoro::Task<bool> ensureCanWriteTodoOrToast(Todo todo);
    // The gate as bulk operations ask it: with a tally the refusal is recorded (the operation
    // shows each refused row's warning at its end); without one the toast shows at once.
    QCoro::Task<bool> gate(Todo todo, std::shared_ptr<taskservice::RefusalTally> tally);
    // Whether the signed-in user may file a new item in the category ("" = the inbox): always
    // when signed out, in the inbox, in a category whose root cannot be resolved (the personal
    // family) or in a root the user owns; in a root shared by someone else only as an active
    // member allowed to write. A refusal shows the gate's warning.
    QCoro::Task<bool> ensureCanCreateInCategoryOrToast(QString categoryIndexId);

    // --- create and edit ---
    // Creates the task with its precomputed repeat dates. Queues an intent only for a record
    // that carries its id (one without gets its id in the repository and waits for the upload
    // run). Always 0; nothing is written when the user may not write into its category.
    QCoro::Task<int> insert(Todo todo);
    // Creates the task under a new id with the tags of the given titles (existing tags are
    // reused; a title held by a deleted tag awaiting upload brings that tag back). Returns the id
    // ("" when the user may not write into its category).
    QCoro::Task<QString> insertWithTagStringList(Todo todo, QStringList tagTitles);
    // Saves an edited task; the rows changed, 0 when refused. A row that does not exist gets no
    // upload intent.
    QCoro::Task<int> update(Todo todo);

    // --- reads ---
    QCoro::Task<std::optional<Todo>> queryCoreDataWithIndexId(QString todoIndexId);
    // The rows of many text ids in one read (missing ids left out).
    QCoro::Task<QList<Todo>> queryCoreDataWithIndexIds(QStringList todoIndexIds);
    QCoro::Task<std::optional<TodoWithCategory>> queryTodoWithCategory(QString todoIndexId);
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchTodoWithCategoryList(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<TodoListChange>> watchTodoWithCategoryChanges(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> watchTodoWithCategory(QString todoIndexId);
    void refreshStream();

    // --- duplicating ---
    // A new open copy of the task with its tag links and its tree of live task sub-tasks, all in
    // one batch; returns the copy's id ("" when the user may not write into its category).
    QCoro::Task<QString> duplicateTodo(TodoWithCategory source);
    // The row of a new record holding what `source` holds (title, content, dates, completion,
    // archive and abandon state) under `newId` below `newParentId`: never sent, with its own
    // repeat series and its repeat dates. Nothing is written; the repository's insert makes it
    // the signed-in user's.
    QCoro::Task<Todo> ownCopy(Todo source, QString newId, QString newParentId);
    // Copies the live, unarchived, unabandoned task children of `source` (completed ones as open
    // rows) under `newParentId`, recursively, into `batch`. Always 0.
    QCoro::Task<int> copySubTask(TodoWithCategory source, Batch batch, QString newParentId);

    // --- manual order ---
    // `rows`: the group as shown (ascending `trend`, pinned rows left out); `gap`: the drop
    // position counted before the move; `oldIndex`: the moved row. Writes the moved row's new
    // `trend` and pushes the rows after the drop up when there is no room; queues nothing.
    QCoro::Task<ReorderResult> reorder(QList<TodoWithCategory> rows, int gap, int oldIndex);
    // Pushes the rows from `index` on up by `step` while they lie too close to the row before
    // them (TrendReorder::pushRun), writing each without notification; the ids pushed.
    QCoro::Task<QStringList> checkNeighborTrend(
        QList<TodoWithCategory> rows, qint64 step, int previousIndex, int index);
    // Queues each distinct id once under "todo" and requests one upload; nothing for no ids.
    QCoro::Task<void> syncAfterReorder(QStringList todoIndexIds);

    // --- completing ---
    // Completes (true) or reopens (false) the item with its cascades; completing a repeating
    // item creates its next occurrence. 0 when refused, else the batched update's result (0).
    QCoro::Task<int> completeTask(TodoWithCategory item, bool complete);
    // Completes the open live task sub-tasks of `parent` and theirs, announcing each. Always 0.
    QCoro::Task<int> completeSubTask(Todo parent);
    // Reopens `row` and then its parent chain; stops at the first row the user may not write.
    QCoro::Task<int> unCompleteParentTask(Todo row, bool notify);
    // Reopens each stored row as stored (no cascades, no permission, no events). Always 1. A
    // reopened occurrence of a series keeps repeatMode 0: the series goes on in the occurrence
    // its completion made, which stays.
    QCoro::Task<int> resetCompleteList(QList<Todo> rows);

    // --- repeat series ---
    // Creates, in `batch`, the next occurrence of the ended occurrence `item` (its `todo` as it
    // was before the ending write) with its tags and sub-tasks. 1 when the series has no next
    // date, else 0 (also when a row of the series already holds that date).
    QCoro::Task<int> copyTask(TodoWithCategory item, Batch batch);
    // Whether a live row of the series already falls on `date`.
    QCoro::Task<bool> hasRepeatTaskOnDate(QDate date, QString groupIndexId);
    // Tops up the precomputed dates of every open repeating row holding fewer than ten. Catches
    // and logs every failure; a row whose rule cannot be computed is skipped.
    QCoro::Task<void> checkAndSupplementRepeatTasksOnStartup();
    // Writes the `nextRepeatDates` of the rows (onto their current stored state) in one batch,
    // notifies once and queues them.
    QCoro::Task<void> batchUpdateRepeatTasksDates(QList<Todo> rows);
    // The next dates (at most ten, "yyyy-MM-dd") of the row's series after its own date.
    QCoro::Task<QStringList> preCalculateNextRepeatDates(Todo todo);

    // --- archiving and abandoning ---
    // Archives (true) or unarchives the task: archiving takes its live task sub-tree along
    // (`withSubTasks`), unarchiving its parent chain; `wholeSeries` archives every unarchived
    // row of its repeat series (then 1). 0 when refused, else the rows the task's write changed.
    // With `notify` false nothing is notified or queued; `syncData` false only skips the queue.
    QCoro::Task<int> archive(
        Todo task, bool wholeSeries, bool archive, bool withSubTasks, bool notify, bool syncData = true);
    // Unarchives the task and its ancestors; stops at the first row the user may not write.
    QCoro::Task<int> unArchiveParentTask(Todo task);
    // Archives the unarchived live task sub-tree below the task, skipping refused sub-trees.
    QCoro::Task<int> archiveSubTask(Todo task);
    // Archives or unarchives the rows behind a loading indicator, notifies once, shows a warning
    // for each refused row and queues every row. Always 0.
    QCoro::Task<int> archiveAll(QList<TodoWithCategory> rows, bool archive, bool withSubTasks);
    // Abandons (true) the task with its open live task sub-tree, detaching it from its series
    // and creating the next occurrence when `detach`; or takes it back (false) with its
    // ancestors, keeping the repeat rule it has. 0 when refused.
    QCoro::Task<int> deprecate(TodoWithCategory row, bool abandon, bool detach);
    QCoro::Task<int> unDeprecateParentTask(Todo task, bool notify);
    QCoro::Task<int> deprecateSubTask(Todo task);

    // --- the trash ---
    // Moves the task to the trash (with its unarchived live sub-items when `withSubTasks`); its
    // tag links stay, so a restored task comes back with its tags. Sample tasks skip the gate.
    // With a batch the rows join it. 0 when refused.
    QCoro::Task<int> deleteTodo(
        Todo task, bool withSubTasks, bool notify, bool queue, std::optional<Batch> batch = std::nullopt);
    // Deletes the task for good (`deleteTime` 1, the row kept for the upload), with its tag links
    // and, when `includeSub`, its deleted sub-tasks.
    QCoro::Task<int> forceDelete(Todo task, bool notify, bool queue,
        std::optional<Batch> batch = std::nullopt, bool includeSub = true);
    // Deletes for good the entries of `deletedSubTasks` below `parentIndexId`, walking the list
    // in memory.
    QCoro::Task<int> forceDeleteSub(Batch batch, QList<Todo> deletedSubTasks, QString parentIndexId);
    // Restores the task and its parent chain; a task whose category was deleted goes where a
    // record filed under a list that is gone goes (ParentPlacement). Queues its id and up to 20
    // ancestor ids.
    QCoro::Task<int> restore(Todo task, bool notify, bool queue, std::optional<Batch> batch = std::nullopt);
    // The bulk forms: one batch, a loading indicator, one notification, every row queued, and
    // the success toast only when no row was refused (else a warning per refused row).
    QCoro::Task<int> deleteAll(QList<TodoWithCategory> rows, bool withSubTasks);
    QCoro::Task<int> forceDeleteAll(QList<TodoWithCategory> rows, bool withSubTasks);
    QCoro::Task<int> restoreAll(QList<TodoWithCategory> rows);
    // Trashes the live, unarchived, unabandoned top-level items of a category being deleted,
    // each with its sub-items; notifies and queues nothing (the category service does). The ids
    // of all selected items, refused ones included.
    QCoro::Task<QStringList> deleteByCategoryIndexId(QString categoryIndexId);

    // --- rescheduling ---
    // Saves the edited date, time, period, reminder and repeat fields; 1 when written, 0 when
    // refused.
    QCoro::Task<int> changeDateTime(Todo current, Todo edited);
    // Moves the tasks to `date` in one batch (refused ones stay, each with its warning); queues
    // every listed id.
    QCoro::Task<int> moveListToDate(QList<TodoWithCategory> tasks, QDate date);
    // Adds one task's move to `batch`; with a tally a refusal is recorded instead of shown.
    // Always 0.
    QCoro::Task<int> moveToDate(
        Todo task, Batch batch, QDate date, std::shared_ptr<taskservice::RefusalTally> tally = nullptr);

    // --- moving between categories ---
    // Moves the item ("" = the inbox) with its sub-tasks (of the signed-in user, in any state) in
    // one batch; memos and notes filed under it stay, and so do rows the user may not write, with
    // their sub-trees. Refused by the gate, or by the family rule with its error toast: 0.
    // Queues only the item's id.
    QCoro::Task<int> changeCategory(Todo task, QString targetCategoryIndexId);
    // Adds the moves of the sub-tasks below `task` to `batch`. Always 0.
    QCoro::Task<int> changeSubCategory(Todo task, Batch batch, QString targetCategoryIndexId);
    // Whether moving the item to the category keeps it in its list family (the personal places
    // and the inbox, or one shared root); a refusal shows the reason as an error toast.
    QCoro::Task<bool> ensureCategoryFamilyAllowedOrToast(Todo task, QString targetCategoryIndexId);
    // Whether `ancestorIndexId` is the task itself or one of its ancestors (false on a loop,
    // which is logged).
    QCoro::Task<bool> isAncestorOrSelf(QString ancestorIndexId, QString todoIndexId);

    // --- field edits ---
    // Turns the item into a task, memo or note filed in `category` (none = the inbox); a task
    // leaves its parent. Its own sub-tasks keep their parent link and category. The rows
    // written; 0 when refused (gate or family rule) or when the row does not exist.
    QCoro::Task<int> changeType(Todo record, std::optional<CategoryEntity> category, CoreDataType type);
    // The rows changed; 0 when refused. A row that does not exist is not queued.
    QCoro::Task<int> changeImportantLevel(Todo record, qint64 level);
    QCoro::Task<int> pinToTop(Todo record, bool pinned);
    // Remembers the fold state of the row: no gate, no notification, no upload request.
    QCoro::Task<int> changeExpanded(Todo record, bool expanded);
    // Assigns the item to a member; only its creator may, and only signed in (each refusal a
    // warning toast).
    QCoro::Task<void> updateTodoAssignedTo(qint64 assigneeUserId, Todo record);

private:
    CoreDataService();
    ~CoreDataService();

    using Visited = std::shared_ptr<QSet<QString>>;
    QCoro::Task<int> copySubTaskWalk(
        TodoWithCategory source, Batch batch, QString newParentId, Visited visited);

    // Each concern in a helper of its own; the public operations above forward to them.
    std::unique_ptr<TaskReads> m_reads;
    std::unique_ptr<TaskCompletion> m_completion;
    std::unique_ptr<TaskLifecycle> m_lifecycle;
    std::unique_ptr<TaskMoves> m_moves;
    std::unique_ptr<TaskFieldEdits> m_fieldEdits;
};

} // namespace tarnwick
