#pragma once

#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace tarnwick {

// What the day-group batch actions of the archive page need beyond the task services.
class SidePageBatch
{
public:
    // The rows followed by the archived task sub-trees below them, each row once. Un-archiving a
    // parent alone walks up, never down: without its archived sub-tasks they would stay archived,
    // hidden from every list once the parent has left the archive.
    static QCoro::Task<QList<TodoWithCategory>> withArchivedSubTasks(QList<TodoWithCategory> rows);
};

} // namespace tarnwick
