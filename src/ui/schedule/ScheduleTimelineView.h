#pragma once

#include "core/schedule/CalendarLayout.h"
#include "core/schedule/ScheduleSetting.h"

#include <QAbstractScrollArea>

namespace tarnwick {

// The timeline views: the shown days on one horizontal time axis (hours for a day, a week or a
// work week; whole days for a month) under a header of days and hours, with the events as
// painted bars in lanes. A day scrolls sideways through its hours, a week shows whole, a month
// scrolls sideways through its days where they do not fit; the lanes scroll down.
class ScheduleTimelineView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ScheduleTimelineView(QWidget *parent = nullptr);

    void setDates(const QList<QDate> &dates, MyCalendarView view, bool large);
    void setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index);
    void setSetting(const ScheduleSetting &setting);
    const QList<QDate> &dates() const { return m_dates; }
    const QList<CalendarLayout::TimelineItem> &items() const { return m_items; }
    // Whether the axis counts whole days (the month timeline) rather than hours.
    bool wholeDays() const { return m_view == MyCalendarView::timelineMonth; }
    double pixelsPerMinute() const;
    // The shortest length an event is drawn with at this scale (minutes), and the hours between
    // two hour labels.
    int shortestMinutes() const;
    int hourStep() const;
    // The bar of an item in viewport coordinates, and the part of it in view (where its title is
    // drawn).
    QRectF barRect(const CalendarLayout::TimelineItem &item) const;
    QRectF shownBarRect(const CalendarLayout::TimelineItem &item) const;
    // Scrolls so that the moment is at the left edge.
    void scrollToMinute(int minuteFromFirstDay);

    static constexpr double kHeaderHeight = 56;
    static constexpr double kLaneHeight = 30;

Q_SIGNALS:
    // An empty place of the axis was tapped: its hour (its day in the month timeline).
    void slotTapped(const QDateTime &dateTime);
    void dateTapped(const QDate &date);
    void eventTapped(int event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void updateScrollBars();
    double contentWidth() const;

    QList<QDate> m_dates;
    MyCalendarView m_view = MyCalendarView::timelineDay;
    bool m_large = true;
    const MyEventList *m_events = nullptr;
    const CalendarLayout::DateIndex *m_index = nullptr;
    ScheduleSetting m_setting;
    QList<CalendarLayout::TimelineItem> m_items;
    int m_lanes = 0;
    // The moment at the left edge, kept in minutes: the scale follows the width, so a resize or a
    // new layout shows the same moment rather than the same pixel offset.
    double m_leftMinute = 0;
    bool m_placing = false;
};

} // namespace tarnwick
