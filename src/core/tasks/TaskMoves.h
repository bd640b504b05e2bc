#pragma once

#include "core/db/Batch.h"
#include "core/model/Todo.h"
#include "core/tasks/TaskServiceSupport.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tarnwick {

class CoreDataService;

// Moving tasks, memos and notes between categories: the family check against the category
// resolvers, the move itself with the item's sub-tasks, and the ancestor walk the
// detail page uses to refuse a parent loop. Reached through CoreDataService, which documents each
// operation.
class TaskMoves
{
public:
    explicit TaskMoves(CoreDataService &service)
        : m_service(service)
    {
    }

    QCoro::Task<int> changeCategory(Todo task, QString targetCategoryIndexId);
    // Adds the move of every sub-task below `task` to `batch`, depth first; a sub-task the user
    // may not write stays, with everything below it. Memos and notes stay.
    QCoro::Task<int> changeSubCategory(
        Todo task, Batch batch, QString targetCategoryIndexId, taskservice::Visited visited);
    QCoro::Task<bool> ensureCategoryFamilyAllowedOrToast(Todo task, QString targetCategoryIndexId);
    QCoro::Task<bool> isAncestorOrSelf(QString ancestorIndexId, QString todoIndexId);

private:
    CoreDataService &m_service;
};

} // namespace tarnwick
