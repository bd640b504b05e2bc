#pragma once

#include "core/db/Batch.h"
#include "core/model/Tag.h"
#include "core/model/TodoTag.h"
#include "core/model/TodoTagQueryDTO.h"
#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tarnwick {

// The write rules of task–tag links.
class TodoTagService
{
public:
    static TodoTagService &instance();

    QCoro::Task<qint64> insert(TodoTag link, std::optional<Batch> batch = std::nullopt);
    // Each link in order, outside any batch; no notification, no intents. Always 0.
    QCoro::Task<int> insertList(QList<TodoTag> links);
    QCoro::Task<int> remove(TodoTag link);
    // Each link in order; no notification of its own, no intents. Always 0.
    QCoro::Task<int> deleteList(QList<TodoTag> links);
    QCoro::Task<QList<TodoTag>> queryTodoTagList(TodoTagQueryDTO query);
    void refreshStream();

    // Replaces the task's tags by difference (compared by `tagIndexId`): unlinks the removed
    // tags, links the added ones, notifies the link stream, and, when anything changed, queues
    // every link of the task (deleted ones included) under "todo_tag" and asks for an upload.
    // The task row is not written. Always 0.
    QCoro::Task<int> changeTags(TodoWithCategory item, QList<Tag> oldTags, QList<Tag> newTags);

private:
    TodoTagService() = default;
};

} // namespace tarnwick
