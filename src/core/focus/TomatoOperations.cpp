/*
 * Turns a finished focus period into a stored record and, when its task is found, adds the seconds
 * to that task's focus time. saveTomatoHistory builds a request from the bound task and a new id
 * and hands it to record, which checks it, looks the task up, fills a row and inserts it through
 * add. The row id that comes back decides whether the task is touched.
 */
#include "core/focus/TomatoOperations.h"

#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

QCoro::Task<qint64> TomatoOperations::add(Tomato tomato)
{
    QCoro::Task<qint64> inserting = m_service.insert(std::move(tomato));
    co_return co_await inserting;
}

QCoro::Task<void> TomatoOperations::saveTomatoHistory(
    qint64 endTime, qint64 startTime, qint64 focusSeconds, TomatoType type)
{
    QCoro::Task<void> recording = record({ GenerateUtil::generateIndexId(),
        globalProviderContainer().read(currentFocusTodoIndexIdProvider).value(), endTime, startTime,
        focusSeconds, type });
    co_await recording;
}

QCoro::Task<void> TomatoOperations::record(FocusRecordRequest request)
{
    // Returning here ends the call normally, so the caller cannot tell a skipped period from a
    // stored one.
    if (request.focusSeconds == 0 || request.startTime == 0 || request.endTime == 0
        || request.startTime >= request.endTime) {
        co_return;
    }
    std::optional<TodoWithCategory> found;
    if (!request.todoIndexId.isEmpty()) {
        QCoro::Task<std::optional<TodoWithCategory>> finding
            = CoreDataService::instance().queryTodoWithCategory(request.todoIndexId);
        found = co_await finding;
    }
    Tomato record;
    record.tomatoIndexId = request.tomatoIndexId;
    record.todoIndexId = found ? found->todo.todoIndexId : QString();
    record.tomatoType = tomatoTypeNumber(request.type);
    record.completeType = 1;
    record.focusLength = request.focusSeconds;
    record.startTime = request.startTime;
    record.endTime = request.endTime;
    record.syncState = 0;
    // -1 stands for no owner yet: TomatoService::insert replaces a userId of 0 or less with the
    // stored user.
    record.userId = -1;
    QCoro::Task<qint64> adding = add(record);
    const qint64 rowId = co_await adding;
    // The record first, then the task: a request asked again after a crash finds its record
    // stored and adds nothing to the task a second time.
    if (found && rowId > 0) {
        Todo task = found->todo;
        // The sum builds on the task as read before the insert: 1200 seconds plus a period of 1500
        // gives 2700.
        task.focusLength += request.focusSeconds;
        // Not awaited: the record is written whatever the task service decides.
        globalProviderContainer().read(coreDataOperationsProvider).update(task);
    }
}

} // namespace tarnwick
