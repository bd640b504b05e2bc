#pragma once

#include "core/schedule/MyEvent.h"
#include "ui/lists/TaskItemOptions.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <memory>

namespace tarnwick {

class ScheduleEventRowStream;
class ScheduleEventRowMarks;
class TaskItemDelegate;
class TaskRowInput;
class TaskRowsModel;

// Events of a day as the task lists show their rows: the completion box, the row's menu on a
// right click and, in the normal size, the category, the swipe panes and the end mark
// "~~~到底啦~~~" under them. A later occurrence of a repeating task shows the repeat mark and
// offers no completion: ticking it would complete the stored task, not that day. The day page,
// the selected day's list and the grid week's day cards show it; it scrolls by itself.
class ScheduleEventList : public ProxyDropableReorderableListView
{
    Q_OBJECT
public:
    // Normal rows with their category and swipe panes, the end mark under them; `keyPrefix` goes
    // before each task's id in the row keys; `bottomSpace` lies under the end mark.
    ScheduleEventList(const QString &keyPrefix, int bottomSpace, QWidget *parent = nullptr);
    // Rows as `options` asks, with `padding` round them and no end mark (a grid-week card).
    ScheduleEventList(
        const QString &keyPrefix, const TaskItemOptions &options, const QMargins &padding, QWidget *parent = nullptr);
    ~ScheduleEventList() override;

    void setEvents(MyEventList events);
    const MyEventList &events() const { return m_events; }
    // The rows as shown (a completion under way in its new state) and their input.
    TaskRowsModel *rows() const { return m_model; }
    TaskRowInput *input() const { return m_input; }
    TaskItemDelegate *delegate() const { return m_delegate; }
    // A row's rectangle in the list's rows view.
    QRect rowRect(int row) const;

private:
    MyEventList m_events;
    std::unique_ptr<ScheduleEventRowStream> m_stream;
    TaskRowsModel *m_model;
    ScheduleEventRowMarks *m_marks;
    TaskItemDelegate *m_delegate;
    TaskRowInput *m_input;
};

} // namespace tarnwick
