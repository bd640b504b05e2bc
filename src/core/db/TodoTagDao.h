#pragma once

#include "core/db/Batch.h"
#include "core/model/TodoTag.h"
#include "core/model/TodoTagQueryDTO.h"

#include <QCoroTask>

#include <optional>

namespace tarnwick {

// The data-access object of table TodoTag. Writes never notify: callers call refreshStream
// once after their writes.
class TodoTagDao
{
public:
    static TodoTagDao &instance();

    // With a batch the statement is only added to it and 0 is yielded.
    QCoro::Task<qint64> insert(TodoTag link, std::optional<Batch> batch = std::nullopt);
    // Adds to `batch` the rewrite of every column of the row with the link's id (RecordUpdate).
    static void addUpdate(Batch &batch, const TodoTag &link);
    QCoro::Task<int> deleteFromTodoTagIndexId(QString todoTagIndexId);
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    void refreshStream();

    QCoro::Task<QList<TodoTag>> getTodoTagList(TodoTagQueryDTO query);
    QCoro::Task<QList<TodoTag>> getTodoTagListWithTodoTagIndexIdAnyState(QString todoTagIndexId);
    // Live links of the account whose task has no row of that account (in any state), read on
    // the worker in the caller's transaction.
    static QList<TodoTag> queryOrphanTodoTags(SqlConnection &c, qint64 userId);
    QCoro::Task<int> remove(TodoTag link, bool refreshStream = true);

    static std::pair<QString, QList<FieldValue>> listStatement(const TodoTagQueryDTO &query);

private:
    TodoTagDao() = default;
};

} // namespace tarnwick
