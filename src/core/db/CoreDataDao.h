#pragma once

#include "core/db/Batch.h"
#include "core/db/LiveQuery.h"
#include "core/model/CoreDataQueryDTO.h"
#include "core/model/Todo.h"
#include "core/model/TodoListChange.h"
#include "core/model/TodoWithCategory.h"

#include <QCoroTask>
#include <QSet>

#include <memory>
#include <optional>

namespace tarnwick {

class SqlConnection;

// The data-access object of table Todo (tasks, memos and notes).
class CoreDataDao
{
public:
    static CoreDataDao &instance();

    // INSERT OR IGNORE of the task's row. Yields 0 whether or not a row was stored. With a
    // batch the statement is only added to it (the caller commits and notifies).
    QCoro::Task<qint64> insert(Todo todo, bool notify, std::optional<Batch> batch = std::nullopt);
    // Adds the statement of insert() to `batch`.
    static void addInsert(Batch &batch, const Todo &todo);
    // Writes every column (`id` included, so the task must carry its row's id) of the row with
    // the task's text id; yields the rows changed (0 when added to a batch).
    QCoro::Task<int> update(Todo todo, bool notify, std::optional<Batch> batch = std::nullopt);
    // Adds the statement of update() to `batch`.
    static void addUpdate(Batch &batch, const Todo &todo);
    QCoro::Task<int> deleteFromIndexId(QString todoIndexId);
    // The row with this text id, of any account and in any sync state.
    QCoro::Task<std::optional<Todo>> queryCoreDataWithIndexId(QString todoIndexId);
    // The rows with these text ids as the one-id read finds them, in one job however many ids
    // are asked for; ids without a row are left out, in no particular order.
    QCoro::Task<QList<Todo>> queryCoreDataWithIndexIds(QStringList todoIndexIds);
    // Empties the table (every account) and notifies.
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    QCoro::Task<qint64> queryMaxTrend();
    // Inserts the tasks in one transaction (rows whose id or text id exist are skipped), then
    // notifies once.
    QCoro::Task<void> insertList(QList<Todo> todos);
    // One event on the task stream, and a home-screen card refresh.
    void refreshStream();

    // The rows matching the filter, in its order.
    QCoro::Task<QList<Todo>> queryCoreDataList(CoreDataQueryDTO query);
    // The rows matching the filter with their category, tags and key-task mark; the live
    // sub-task flag is filled when the filter asks for tasks (type 1).
    QCoro::Task<QList<TodoWithCategory>> queryTodoWithCategoryList(CoreDataQueryDTO query);
    // One task with its category, tags (an empty list when none) and mark, in any state.
    QCoro::Task<std::optional<TodoWithCategory>> queryTodoWithCategory(QString todoIndexId);
    // Live forms of the two reads: they run again on every change of tasks, categories, tags,
    // task-tag links and key-task marks.
    std::unique_ptr<LiveQuery<QList<TodoWithCategory>>> watchTodoWithCategoryList(CoreDataQueryDTO query);
    std::unique_ptr<LiveQuery<std::optional<TodoWithCategory>>> watchTodoWithCategory(QString todoIndexId);
    // The live joined list for a listener that keeps the rows it was given: after the first
    // answer it reads the list's ids and order and only the rows that changed, as the
    // connection's change log names them. The listener must take every answer, in order.
    std::unique_ptr<LiveQuery<TodoListChange>> watchTodoWithCategoryChanges(CoreDataQueryDTO query);

    // The statement text of the plain list read (for logs and tests); none when the filter
    // asks for a search without text.
    static std::optional<std::pair<QString, QList<FieldValue>>> listStatement(const CoreDataQueryDTO &query);
    static std::optional<std::pair<QString, QList<FieldValue>>> joinedListStatement(
        const CoreDataQueryDTO &query);
    // The ids among `todoIndexIds` that have at least one live child row of the account. Runs
    // on the worker.
    static QSet<QString> queryParentIdsWithChildren(
        SqlConnection &db, const QStringList &todoIndexIds, qint64 userId);

private:
    CoreDataDao() = default;
};

} // namespace tarnwick
