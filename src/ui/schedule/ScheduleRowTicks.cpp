/*
 * Lets the check box of a schedule row complete or reopen its task and says what the row shows
 * meanwhile. tapBox hands the task to the shared row rules along with this object as their
 * TaskRowAccess, whose toggleComplete finds the task by id and starts the run held in
 * m_completing. shownTodo and tapBox both apply m_completing to a copy of the task, so a press
 * works on the same state the row displays.
 */
#include "ui/schedule/ScheduleRowTicks.h"

#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/TaskRowActions.h"

#include <QPointer>
#include <QWidget>

namespace tarnwick {

ScheduleRowTicks::ScheduleRowTicks(const MyEventList *list, QWidget *view)
    : QObject(view)
    , m_list(list)
    , m_view(view)
{
}

Todo ScheduleRowTicks::shownTodo(const MyEvent &event) const
{
    Todo todo = event.todo();
    m_completing.apply(todo);
    return todo;
}

bool ScheduleRowTicks::tapBox(int index)
{
    if (!m_list || index < 0 || index >= m_list->size() || m_list->at(index).isRepeatCopy) {
        return false;
    }
    TaskItemOptions options;
    options.itemType = TaskItemWidgetType::small;
    TodoWithCategory item = *m_list->at(index).todoWithCategory;
    m_completing.apply(item.todo);
    TaskRowActions::completeFromBox(m_view, *this, item, options);
    return true;
}

const TodoWithCategory *ScheduleRowTicks::taskAt(int row) const
{
    return m_list && row >= 0 && row < m_list->size() ? m_list->at(row).todoWithCategory.get() : nullptr;
}

QCoro::Task<void> ScheduleRowTicks::toggleComplete(QString todoIndexId)
{
    std::shared_ptr<const TodoWithCategory> found;
    for (int i = 0; m_list && i < m_list->size() && !found; ++i) {
        if (m_list->at(i).id() == todoIndexId) {
            found = m_list->at(i).todoWithCategory;
        }
    }
    // An unknown id, or one whose earlier tick is still running, ends here without a change.
    if (!found || m_completing.contains(todoIndexId)) {
        co_return;
    }
    TodoWithCategory item = *found;
    // The view may be destroyed while the coroutine is suspended, so the repaint checks a guarded
    // pointer.
    QPointer<QWidget> view(m_view);
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<void()> repaint = [view] {
        if (view) {
            view->update();
        }
    };
    std::function<void()> ended = repaint;
    QCoro::Task<void> running = m_completing.run(
        QPointer<QObject>(this), coreDataOperations(), item, std::move(repaint), std::move(ended));
    co_await running;
}

} // namespace tarnwick
