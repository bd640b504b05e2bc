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
    QCoro::Task<int> update(TodoTag link);
    // Adds the statement of update() to `batch`.
    static void addUpdate(Batch &batch, const TodoTag &link);
    QCoro::Task<int> deleteFromTodoTagIndexId(QString todoTagIndexId);
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    void refreshStream();

    QCoro::Task<QList<TodoTag>> getTodoTagList(TodoTagQueryDTO query);
    QCoro::Task<QList<TodoTag>> getTodoTagListWithTodoTagIndexIdAnyState(QString todoTagIndexId);
    // Live links of the account whose task has no row of that account (in any state).
    QCoro::Task<QList<TodoTag>> queryOrphanTodoTags(qint64 userId);
    QCoro::Task<int> remove(TodoTag link, bool refreshStream = true);

    static std::pair<QString, QList<FieldValue>> listStatement(const TodoTagQueryDTO &query);

private:
    TodoTagDao() = default;
};

} // namespace tarnwick
