#pragma once

#include "core/schedule/CalendarLayout.h"

#include <QWidget>

#include <array>

namespace tarnwick {

class ScheduleEventList;
class WeekSummaryCell;

// The grid week: seven day cards and the week's summary card in four rows of two. A day card
// lists the events that start on it in the order of the event list (a repeat occurrence in the
// place of its series) as the task lists' small rows (their completion box, their menu on a
// right click), scrolling when they do not fit; its title opens the day's page and its add
// button adds a task on it. The cards are painted; the rows of each day and the summary card's
// body (a live, scrollable preview) are widgets over them.
class GridWeekWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GridWeekWidget(QWidget *parent = nullptr);

    void setWeek(const QDate &weekStart);
    void setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index);
    const QDate &weekStart() const { return m_weekStart; }

    // The card of day i (0–6) or of the summary (7).
    QRectF cardRect(int i) const;
    QRectF addButtonRect(int day) const;
    QRectF titleRect(int day) const;
    // The events listed on day i (indices into the events), in the order of the event list.
    QList<int> eventsOfDay(int day) const;
    // The rows of day i.
    ScheduleEventList *dayRows(int day) const { return m_days.at(day); }
    WeekSummaryCell *summaryCell() const { return m_summaryCell; }

Q_SIGNALS:
    void dateTitleTapped(const QDate &date);
    void addTapped(const QDate &date);
    void summaryTapped(const QDate &weekStart);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF bodyRect(int day) const;
    // Hands each day card its rows.
    void fillDays();
    void placeChildren();

    QDate m_weekStart;
    const MyEventList *m_events = nullptr;
    const CalendarLayout::DateIndex *m_index = nullptr;
    std::array<ScheduleEventList *, 7> m_days {};
    WeekSummaryCell *m_summaryCell;
};

} // namespace tarnwick
