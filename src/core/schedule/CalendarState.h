#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QDate>

namespace tarnwick {

enum class CalendarView { day, week, workWeek, month, timelineDay, timelineWeek, schedule };

// The calendar page's controller: the selected and displayed dates and the view.
struct CalendarController
{
    QDate selectedDate;
    QDate displayDate;
    CalendarView view = CalendarView::month;
    bool operator==(const CalendarController &) const = default;
};

// The calendar's running view and whether it shows its back state.
struct ScheduleRunning
{
    CalendarView myCalendarView = CalendarView::month;
    bool showBack = false;
    bool operator==(const ScheduleRunning &) const = default;
};

inline const Provider<Notifier<CalendarController>> calendarControllerProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<CalendarController>>();
} };
inline const Provider<Notifier<ScheduleRunning>> scheduleRunningProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<ScheduleRunning>>();
} };

} // namespace tarnwick
