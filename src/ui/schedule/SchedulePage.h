#pragma once

#include "core/schedule/CalendarLayout.h"
#include "core/schedule/ScheduleSetting.h"

#include <QWidget>

#include <optional>

class QStackedWidget;

namespace tarnwick {

class GridWeekWidget;
class HeightTransition;
class ScheduleAgendaView;
class ScheduleBarFade;
class ScheduleExpandArrow;
class ScheduleDayWidget;
class ScheduleDataStream;
class ScheduleMonthView;
class ScheduleRunningNotifier;
class ScheduleTimeSlotView;
class ScheduleTimelineView;
class SmallIconButton;
class TextButton;
template <typename T> class Notifier;
struct CalendarController;

// The calendar page of the workspace: a title bar with the period title (a tap picks a date),
// previous and next, add, today, the view menu and the settings, and under it the month grid,
// the day and week time slots, or the grid week over the schedule's events. Keyboard: the
// arrows move the selected day, Page Up and Page Down the period, T goes to today, Enter opens
// the selected day.
class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    explicit SchedulePage(QWidget *parent = nullptr);
    ~SchedulePage() override;

    ScheduleMonthView *monthView() const { return m_month; }
    ScheduleTimeSlotView *timeSlotView() const { return m_slots; }
    GridWeekWidget *gridWeek() const { return m_gridWeek; }
    ScheduleTimelineView *timelineView() const { return m_timeline; }
    ScheduleAgendaView *agendaView() const { return m_agenda; }
    // The view menu's entries in order, for the current window.
    QList<MyCalendarView> menuViews() const;
    // The selected day's list under the list views.
    ScheduleDayWidget *dayList() const { return m_dayList; }
    // The event list the views paint and its index by date (rebuilt once per change).
    const MyEventList &events() const { return m_events; }
    const CalendarLayout::DateIndex &eventIndex() const { return m_index; }
    QString titleText() const;
    // Eases the calendar area to its new height after a change of view; the change completes
    // (popCalendarView) when it ends.
    HeightTransition *calendarTransition() const { return m_areaTransition; }
    // The calendar area's height for the view: the list views' rows, else all of the body.
    int calendarAreaHeight() const;
    // The fades of the title bar's back arrow, title, today button and view menu, and the arrow
    // under the list views.
    ScheduleBarFade *backFade() const { return m_backFade; }
    ScheduleBarFade *titleFade() const { return m_titleFade; }
    ScheduleBarFade *todayFade() const { return m_todayFade; }
    ScheduleBarFade *menuFade() const { return m_menuFade; }
    ScheduleExpandArrow *expandArrow() const { return m_expand; }

    // The page's actions, as its buttons and keys run them. In the grid week the steps, the
    // date picker and today move the grid week's own week and leave the calendar's period alone.
    void stepPeriod(bool forward);
    void goToday();
    void selectDate(const QDate &date);
    void tapSlot(const QDateTime &dateTime);
    void changeView(MyCalendarView view);
    // A date picked in the title's date picker.
    void pickDate(const QDate &picked);
    void openAddTask();
    // Presets the pending entry on the day and opens the entry panel.
    void addTaskOn(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildEvents();
    void refresh();
    void applyCalendarAreaHeight();
    void finishViewChange();
    void applyVisibleDates();
    // The grid week shows the week that starts on `weekStart`, with that day selected.
    void showWeek(const QDate &weekStart);
    // The grid week's own seven days, when what is shown is not one of its weeks yet.
    void enterGridWeek();
    // Whether the today button is shown for the current state.
    bool todayShown() const;
    // The one way the page changes the selected day (none: an invalid date). The month grid's
    // mark, the list under the list views and the new task's date all follow from it.
    void setSelectedDay(const QDate &day);
    // Presets the new task's date on the selected day (a day the user chose: not in the grid
    // week, whose steps select a week), or takes back the page's own preset once no day is
    // selected.
    void followSelection();
    QList<QDate> currentVisibleDates() const;
    void openViewMenu();
    void openDatePicker();
    void openEvent(int index);
    bool large() const;
    bool outsideScreen() const;
    // The title's width: that of the widest title any view shows in this width class, so that
    // the previous and next arrows after it stay where they are, whatever the period and view.
    int stableTitleWidth();
    // The title's text and its fixed width, for the current window.
    void applyTitle();

    ScheduleDataStream &m_stream;
    ScheduleRunningNotifier &m_running;
    Notifier<CalendarController> &m_controller;
    ScheduleSettingNotifier &m_settings;

    MyEventList m_events;
    CalendarLayout::DateIndex m_index;

    QWidget *m_bar;
    SmallIconButton *m_back;
    TextButton *m_title;
    SmallIconButton *m_prev;
    SmallIconButton *m_next;
    SmallIconButton *m_add;
    SmallIconButton *m_today;
    SmallIconButton *m_menu;
    SmallIconButton *m_settingsButton;
    QStackedWidget *m_stack;
    HeightTransition *m_areaTransition;
    ScheduleMonthView *m_month;
    ScheduleExpandArrow *m_expand;
    ScheduleDayWidget *m_dayList;
    ScheduleTimeSlotView *m_slots;
    ScheduleTimelineView *m_timeline;
    ScheduleAgendaView *m_agenda;
    GridWeekWidget *m_gridWeek;
    QWidget *m_loading;
    QWidget *m_errorPage;
    QString m_shownError;
    double m_lastHeight = 0;
    // The selected day the pending entry last followed, and the date the page preset on it.
    QDate m_followedDay;
    QDate m_presetDay;
    // The selected day as the month grid marks it outside the list views: only a day picked in
    // the period shown, none once another period shows.
    QDate m_markedDay;
    // The view the calendar area was last laid out for: a different one starts the animation.
    std::optional<MyCalendarView> m_shownView;
    // The title's width and what it was measured for (font, today, width class, week start).
    QString m_titleWidthKey;
    int m_titleWidth = 0;
    // The title bar's controls that fade in and out, and whether the bar shows a state yet (the
    // first one is there at once).
    ScheduleBarFade *m_backFade;
    ScheduleBarFade *m_titleFade;
    ScheduleBarFade *m_todayFade;
    ScheduleBarFade *m_menuFade;
    bool m_barShown = false;
};

} // namespace tarnwick
