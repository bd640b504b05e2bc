#pragma once

#include "core/model/CategoryEntity.h"
#include "core/model/CoreDataType.h"
#include "core/model/Todo.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tarnwick {

class CoreDataService;

// The small edits of one property of an item: its kind (with its category), importance, pin,
// fold state and assignee. Reached through CoreDataService, which documents each operation.
class TaskFieldEdits
{
public:
    explicit TaskFieldEdits(CoreDataService &service)
        : m_service(service)
    {
    }

    QCoro::Task<int> changeType(Todo record, std::optional<CategoryEntity> category, CoreDataType type);
    QCoro::Task<int> changeImportantLevel(Todo record, qint64 level);
    QCoro::Task<void> updateTodoAssignedTo(qint64 assigneeUserId, Todo record);
    QCoro::Task<int> changeExpanded(Todo record, bool expanded);
    QCoro::Task<int> pinToTop(Todo record, bool pinned);

private:
    // Writes the gated edit with notification and, when a row was changed, queues it and asks
    // for an upload; the rows changed.
    QCoro::Task<int> saveEdit(Todo edited);

    CoreDataService &m_service;
};

} // namespace tarnwick
