#include "core/focus/TomatoOperations.h"

#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/CoreDataService.h"

namespace tarnwick {

QCoro::Task<qint64> TomatoOperations::add(Tomato tomato)
{
    QCoro::Task<qint64> inserting = m_service.insert(std::move(tomato));
    co_return co_await inserting;
}

QCoro::Task<void> TomatoOperations::saveTomatoHistory(
    qint64 endTime, qint64 startTime, qint64 focusSeconds, TomatoType type)
{
    if (focusSeconds == 0 || startTime == 0 || endTime == 0 || startTime >= endTime) {
        co_return;
    }
    const QString bound = globalProviderContainer().read(currentFocusTodoIndexIdProvider).value();
    QString linked;
    if (!bound.isEmpty()) {
        QCoro::Task<std::optional<TodoWithCategory>> finding
            = CoreDataService::instance().queryTodoWithCategory(bound);
        const std::optional<TodoWithCategory> found = co_await finding;
        if (found) {
            Todo task = found->todo;
            task.focusLength += focusSeconds;
            linked = task.todoIndexId;
            // Not awaited: the record is written whatever the task service decides.
            globalProviderContainer().read(coreDataOperationsProvider).update(task);
        }
    }
    Tomato record;
    record.todoIndexId = linked;
    record.tomatoType = tomatoTypeNumber(type);
    record.completeType = 1;
    record.focusLength = focusSeconds;
    record.startTime = startTime;
    record.endTime = endTime;
    record.syncState = 0;
    record.userId = -1;
    QCoro::Task<qint64> adding = add(record);
    co_await adding;
}

} // namespace tarnwick
