#pragma once

#include "core/schedule/CalendarLayout.h"
#include "core/schedule/ScheduleSetting.h"

#include <QWidget>

namespace tarnwick {

class ScheduleRowTicks;
class WeekSummaryCell;

// The grid week: seven day cards and the week's summary card in four rows of two. A day card
// lists the events that start on it, in the schedule's order; its title opens the day's page
// and its add button adds a task on it. Cards and rows are painted, not widgets; only the
// summary card's body (a live, scrollable preview) is one.
class GridWeekWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GridWeekWidget(QWidget *parent = nullptr);

    void setWeek(const QDate &weekStart);
    void setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index);
    void setSetting(const ScheduleSetting &setting);
    const QDate &weekStart() const { return m_weekStart; }

    // The card of day i (0–6) or of the summary (7).
    QRectF cardRect(int i) const;
    QRectF addButtonRect(int day) const;
    QRectF titleRect(int day) const;
    // The events listed on day i, in order.
    QList<int> eventsOfDay(int day) const;
    // The painted row of an event (empty when it is not shown) and its completion box.
    QRectF rowRect(int event) const;
    ScheduleRowTicks &ticks() { return *m_ticks; }
    WeekSummaryCell *summaryCell() const { return m_summaryCell; }

Q_SIGNALS:
    void dateTitleTapped(const QDate &date);
    void addTapped(const QDate &date);
    void eventTapped(int event);
    void summaryTapped(const QDate &weekStart);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDate m_weekStart;
    const MyEventList *m_events = nullptr;
    const CalendarLayout::DateIndex *m_index = nullptr;
    ScheduleSetting m_setting;
    QList<std::pair<QRectF, int>> m_rowHits;
    ScheduleRowTicks *m_ticks;
    WeekSummaryCell *m_summaryCell;
};

} // namespace tarnwick
