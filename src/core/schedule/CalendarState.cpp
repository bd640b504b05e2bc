/*
 * Keeps the calendar page's state and the calendar component's controller in step while the view
 * changes. A view with the same or fewer week rows sets the row count and the controller at once;
 * a growing view is only noted, and popCalendarView() applies both when the height animation ends.
 * Each change copies the current state, edits the copy and publishes it whole. The window size and
 * the waiting view live beside that state, in the notifier.
 */
#include "core/schedule/CalendarState.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/schedule/CalendarUtil.h"

#include <utility>

namespace tarnwick {

namespace {

const QString kScheduleModeKey = QStringLiteral("schedule_mode");

} // namespace

ScheduleRunningNotifier::ScheduleRunningNotifier(Notifier<CalendarController> &controller, const QDate &today)
    : m_controller(controller)
{
    ScheduleRunning s;
    s.selectedDate = QDateTime(today, QTime(0, 0));
    // With nothing stored the view is number 12, gridWeek, which gives six rows and no expand
    // button.
    s.myCalendarView = CalendarUtil::value2MyCalendarView(SpUtil::getInt(kScheduleModeKey, 12));
    s.weekLine = CalendarUtil::getViewLine(s.myCalendarView, m_outsideScreen);
    s.showExpandButton = CalendarUtil::isListView(s.myCalendarView);
    set(std::move(s));
}

void ScheduleRunningNotifier::setOutsideScreen(bool outside)
{
    if (outside == m_outsideScreen) {
        return;
    }
    m_outsideScreen = outside;
    // A view waiting for the animation takes its rows from the new size when it is applied.
    if (!m_pendingView) {
        update([outside](ScheduleRunning s) {
            s.weekLine = CalendarUtil::getViewLine(s.myCalendarView, outside);
            return s;
        });
    }
}

void ScheduleRunningNotifier::applyToController(MyCalendarView view)
{
    const CalendarView mapped = CalendarUtil::toCalendarView(view);
    m_controller.update([mapped](CalendarController c) {
        c.view = mapped;
        return c;
    });
}

void ScheduleRunningNotifier::changeCalendarView(MyCalendarView view, bool save)
{
    ScheduleRunning s = value();
    // Compared before the new view is stored, and against the view last chosen even if that one
    // still waits. In a large window list1Line to month grows from 1 row to 6 and waits; month to
    // gridWeek stays at 6 and applies at once.
    const bool expanded = CalendarUtil::isViewExpanded(view, s.myCalendarView, m_outsideScreen);
    s.myCalendarView = view;
    if (save) {
        SpUtil::saveData<qint64>(kScheduleModeKey, static_cast<qint64>(view));
    }
    // The old row count and the controller's old view stay in place until the animation ends; only
    // the page's view and the button change now.
    if (expanded) {
        m_pendingView = view;
        m_pendingShowExpandButton.reset();
        s.showExpandButton = CalendarUtil::isListView(view);
        set(std::move(s));
        return;
    }
    // This change supersedes one still waiting for the animation: finishing the animation must
    // not bring the earlier view back.
    m_pendingView.reset();
    // The button keeps its old state until popCalendarView(), while the rows and the controller
    // already follow the view.
    m_pendingShowExpandButton = CalendarUtil::isListView(view);
    s.weekLine = CalendarUtil::getViewLine(view, m_outsideScreen);
    set(std::move(s));
    applyToController(view);
}

void ScheduleRunningNotifier::changeShowBack(bool show)
{
    update([show](ScheduleRunning s) {
        s.showBack = show;
        return s;
    });
}

void ScheduleRunningNotifier::changeCalendarViewAndShowBack(bool show, MyCalendarView view)
{
    // Not saved, so a restart returns to the view stored before.
    changeCalendarView(view, false);
    changeShowBack(show);
}

void ScheduleRunningNotifier::popCalendarView()
{
    ScheduleRunning s = value();
    if (m_pendingShowExpandButton) {
        s.showExpandButton = *m_pendingShowExpandButton;
        m_pendingShowExpandButton.reset();
    }
    // Emptied before set(), so hasPendingView() is already false for code that reacts to the
    // change.
    std::optional<MyCalendarView> pending = std::exchange(m_pendingView, std::nullopt);
    if (pending) {
        s.weekLine = CalendarUtil::getViewLine(*pending, m_outsideScreen);
        s.showExpandButton = CalendarUtil::isListView(*pending);
    }
    set(std::move(s));
    if (pending) {
        applyToController(*pending);
    }
}

void ScheduleRunningNotifier::saveSelectedDate(const QDateTime &date)
{
    update([&date](ScheduleRunning s) {
        s.selectedDate = date;
        return s;
    });
}

void ScheduleRunningNotifier::saveVisibleDates(const QList<QDate> &dates)
{
    update([&dates](ScheduleRunning s) {
        s.visibleDates = dates;
        return s;
    });
}

std::unique_ptr<ScheduleRunningNotifier> makeScheduleRunningNotifier(ProviderContainer &c)
{
    // The notifier keeps a reference to the controller, not a copy, so the controller has to
    // outlive it.
    return std::make_unique<ScheduleRunningNotifier>(
        c.read(calendarControllerProvider), Clock::instance().today());
}

std::unique_ptr<Notifier<CalendarController>> makeCalendarController()
{
    CalendarController c;
    c.displayDate = Clock::instance().today();
    return std::make_unique<Notifier<CalendarController>>(c);
}

} // namespace tarnwick
