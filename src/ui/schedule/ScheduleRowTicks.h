#pragma once

#include "core/lists/CompletionOverrides.h"
#include "core/lists/TaskRowAccess.h"
#include "core/schedule/MyEvent.h"

#include <QObject>

class QWidget;

namespace tarnwick {

// Completion from the box of a schedule row (grid week, day page, selected-day list): the rows
// are the events of `list`, a ticked row shows its new state at once, and a later occurrence of
// a repeating task offers no box, so it can never complete the current one.
class ScheduleRowTicks : public QObject, public TaskRowAccess
{
    Q_OBJECT
public:
    // `view` is repainted whenever a row's shown state changes.
    ScheduleRowTicks(const MyEventList *list, QWidget *view);
    void setList(const MyEventList *list) { m_list = list; }

    // The task as the row of `event` shows it: the stored task, or the state a completion under
    // way is changing it to.
    Todo shownTodo(const MyEvent &event) const;
    // A press on the box of the row of event `index`: completes or reopens its task through the
    // list rows' rules. False when the event has no box (a later occurrence) or is out of range.
    bool tapBox(int index);
    // Whether a tick on the task is still being written (a further tap on its box is ignored).
    bool isCompleting(const QString &todoIndexId) const { return m_completing.contains(todoIndexId); }

    const TodoWithCategory *taskAt(int row) const override;
    QCoro::Task<void> toggleComplete(QString todoIndexId) override;

private:
    const MyEventList *m_list;
    QWidget *m_view;
    CompletionOverrides m_completing;
};

} // namespace tarnwick
