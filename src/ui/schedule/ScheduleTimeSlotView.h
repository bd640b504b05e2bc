#pragma once

#include "core/schedule/CalendarLayout.h"
#include "core/schedule/ScheduleSetting.h"

#include <QWidget>

class QScrollArea;

namespace tarnwick {

// The day, week and work-week views: a row of day titles with the all-day band, and under it a
// scrolling column of hours where timed events are painted in side-by-side columns when they
// overlap (at least half an hour tall). Tiles are painted, not widgets.
class ScheduleTimeSlotView : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleTimeSlotView(QWidget *parent = nullptr);

    void setDates(const QList<QDate> &dates, MyCalendarView view, bool large);
    void setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index);
    void setSetting(const ScheduleSetting &setting);
    const QList<QDate> &dates() const { return m_dates; }
    // The row of day titles and the title of day `column` in it.
    QWidget *header() const { return m_header; }
    QRect dayTitleRect(int column) const;
    // Scrolls so that the hour is at the top.
    void scrollToHour(int hour);

    static constexpr double kHourHeight = 48;
    static constexpr double kTimeGutter = 52;

Q_SIGNALS:
    // A day's title or all-day band was tapped.
    void dateTapped(const QDate &date);
    // An hour slot was tapped: the date at that hour.
    void slotTapped(const QDateTime &dateTime);
    void eventTapped(int event);

private:
    friend class ScheduleSlotCanvas;
    friend class ScheduleSlotHeader;

    QList<QDate> m_dates;
    MyCalendarView m_view = MyCalendarView::week;
    bool m_large = true;
    const MyEventList *m_events = nullptr;
    const CalendarLayout::DateIndex *m_index = nullptr;
    ScheduleSetting m_setting;
    QWidget *m_header;
    QWidget *m_canvas;
    QScrollArea *m_scroll;
};

} // namespace tarnwick
