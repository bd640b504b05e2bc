#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>

namespace tarnwick {

// The calendar component's own views.
enum class CalendarView {
    day,
    week,
    workWeek,
    month,
    timelineDay,
    timelineWeek,
    timelineWorkWeek,
    timelineMonth,
    schedule
};

// The views of the calendar page, stored by number under "schedule_mode".
enum class MyCalendarView {
    list1Line = 0,
    list2Line = 1,
    listMultiLine = 2,
    day = 3,
    week = 4,
    workWeek = 5,
    month = 6,
    timelineDay = 7,
    timelineWeek = 8,
    timelineWorkWeek = 9,
    timelineMonth = 10,
    schedule = 11,
    gridWeek = 12
};

// The calendar component's controller: the date it shows and its view. The page and the
// workspace share it. The selected day is not kept here but in ScheduleRunning, so that the grid's
// mark, the selected day's list and the new task's date can never disagree.
struct CalendarController
{
    QDate displayDate;
    CalendarView view = CalendarView::month;
    bool operator==(const CalendarController &) const = default;
};

// The calendar page's transient state.
struct ScheduleRunning
{
    // The selected day at 00:00; null while no day is selected (a view other than the list views
    // was moved to a period without it).
    QDateTime selectedDate;
    QList<QDate> visibleDates;
    MyCalendarView myCalendarView = MyCalendarView::gridWeek;
    bool showBack = false;
    int weekLine = 6;
    bool showExpandButton = false;

    // The middle visible date, or today when none is visible yet.
    QDate displayDate(const QDate &today) const
    {
        return visibleDates.isEmpty() ? today : visibleDates.at(visibleDates.size() / 2);
    }
    bool operator==(const ScheduleRunning &) const = default;
};

// Starts on today.
std::unique_ptr<Notifier<CalendarController>> makeCalendarController();
inline const Provider<Notifier<CalendarController>> calendarControllerProvider { [](ProviderContainer &) {
    return makeCalendarController();
} };

// Changes of the calendar page's view, selection and visible dates. Only the view survives a
// restart ("schedule_mode").
class ScheduleRunningNotifier : public Notifier<ScheduleRunning>
{
public:
    ScheduleRunningNotifier(Notifier<CalendarController> &controller, const QDate &today);

    // Whether the window is below 500 × 500 (the month grid then shows two week rows). The rows
    // follow at once, also on the first layout, unless a view waits for the height animation.
    void setOutsideScreen(bool outside);
    bool outsideScreen() const { return m_outsideScreen; }

    // A view grows (more week rows) only once the page's height animation ends
    // (popCalendarView); a view that shrinks applies at once.
    void changeCalendarView(MyCalendarView view, bool save = true);
    void changeShowBack(bool show);
    void changeCalendarViewAndShowBack(bool show, MyCalendarView view);
    void popCalendarView();
    // A null date clears the selection.
    void saveSelectedDate(const QDateTime &date);
    void saveShowAndSelectedDate(const QDateTime &date) { saveSelectedDate(date); }
    void saveVisibleDates(const QList<QDate> &dates);

    bool hasPendingView() const { return m_pendingView.has_value(); }

private:
    void applyToController(MyCalendarView view);

    Notifier<CalendarController> &m_controller;
    std::optional<MyCalendarView> m_pendingView;
    std::optional<bool> m_pendingShowExpandButton;
    bool m_outsideScreen = false;
};

std::unique_ptr<ScheduleRunningNotifier> makeScheduleRunningNotifier(ProviderContainer &c);
inline const Provider<ScheduleRunningNotifier> scheduleRunningProvider { [](ProviderContainer &c) {
    return makeScheduleRunningNotifier(c);
} };

} // namespace tarnwick
