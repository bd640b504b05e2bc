#pragma once

#include "core/schedule/MyEvent.h"

namespace tarnwick {

// Start, end and all-day flag of one occurrence.
struct DateTimeRange
{
    LocalMinutes start = 0;
    LocalMinutes end = 0;
    bool isAllDay = false;
    bool operator==(const DateTimeRange &) const = default;
};

// Turns dated tasks into calendar events: a task's own date and, for a repeating task, its
// later occurrences up to the cap of its rule, with occurrence numbers counted from the first.
class ScheduleEvents
{
public:
    struct Options
    {
        bool showComplete = true;
        bool showRepeat = true;
    };

    // The task's start, end and all-day flag from its date, time and period fields.
    static DateTimeRange getDateTimes(const Todo &todo);
    // The events of one joined task, in date order.
    static MyEventList getTempAppointment(
        const Options &options, std::shared_ptr<const TodoWithCategory> task);
    // The events of all tasks, in the order of the tasks.
    static MyEventList getDataSource(const Options &options, const QList<TodoWithCategory> &tasks);
    // The category colour, faded to 0.2 for a done or abandoned task.
    static QColor eventColor(const TodoWithCategory &task);
    // How many occurrences of the task are shown at most (never 0 for a dated task).
    static qint64 maxShownRepeat(const Todo &todo);
};

} // namespace tarnwick
