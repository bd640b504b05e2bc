/*
 * Turns each edit made outside the editor into one DetailFieldSaver::save call keyed by the item's
 * id. The last argument is the write step: it receives the stored row and hands it to the matching
 * CoreDataService operation. Only the time edit also passes a function that alters the row first;
 * the others pass an empty one and give the new value straight to the service.
 */
#include "core/detail/StoredItemEdits.h"

#include "core/entry/TimeSettingState.h"
#include "core/tasks/CoreDataService.h"

namespace tarnwick {

namespace {
// Adapts updateTodoAssignedTo, which yields nothing, to the row count a write step returns: a
// finished call counts as 1.
QCoro::Task<int> assignStoredRow(qint64 assigneeUserId, Todo stored)
{
    QCoro::Task<void> assigning
        = CoreDataService::instance().updateTodoAssignedTo(assigneeUserId, std::move(stored));
    co_await assigning;
    co_return 1;
}
} // namespace

void StoredItemEdits::changeDateTime(const Todo &edited, Done done)
{
    // `edited` is captured by value, since the queued save may run after the sheet and its row are
    // gone.
    DetailFieldSaver::instance().save(
        edited.todoIndexId, [edited](Todo &row) { row = TimeSettingState::withSchedule(row, edited); },
        std::move(done),
        [](Todo stored, Todo rescheduled) {
            return CoreDataService::instance().changeDateTime(std::move(stored), std::move(rescheduled));
        });
}

void StoredItemEdits::changeImportantLevel(const QString &todoIndexId, qint64 level, Done done)
{
    DetailFieldSaver::instance().save(todoIndexId, {}, std::move(done), [level](Todo stored, Todo) {
        return CoreDataService::instance().changeImportantLevel(std::move(stored), level);
    });
}

void StoredItemEdits::pinToTop(const QString &todoIndexId, bool pinned, Done done)
{
    DetailFieldSaver::instance().save(todoIndexId, {}, std::move(done), [pinned](Todo stored, Todo) {
        return CoreDataService::instance().pinToTop(std::move(stored), pinned);
    });
}

void StoredItemEdits::changeCategory(const QString &todoIndexId, const QString &categoryIndexId, Done done)
{
    DetailFieldSaver::instance().save(todoIndexId, {}, std::move(done), [categoryIndexId](Todo stored, Todo) {
        return CoreDataService::instance().changeCategory(std::move(stored), categoryIndexId);
    });
}

void StoredItemEdits::assign(const QString &todoIndexId, qint64 assigneeUserId)
{
    DetailFieldSaver::instance().save(todoIndexId, {}, {},
        [assigneeUserId](Todo stored, Todo) { return assignStoredRow(assigneeUserId, std::move(stored)); });
}

void StoredItemEdits::deprecate(const TodoWithCategory &item, bool abandon, bool detach, Done done)
{
    DetailFieldSaver::instance().save(
        item.todo.todoIndexId, {}, std::move(done), [item, abandon, detach](Todo stored, Todo) {
            // Category and tags come from the item as shown, while the task itself is swapped for
            // the stored row, so newer stored fields are not overwritten by the shown ones.
            TodoWithCategory current = item;
            current.todo = std::move(stored);
            return CoreDataService::instance().deprecate(std::move(current), abandon, detach);
        });
}

} // namespace tarnwick
