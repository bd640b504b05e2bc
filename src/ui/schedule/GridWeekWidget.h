#pragma once

#include "core/schedule/CalendarLayout.h"
#include "core/schedule/ScheduleSetting.h"

#include <QWidget>

namespace tarnwick {

class ScheduleRowTicks;
class WeekSummaryCell;

// The grid week: seven day cards and the week's summary card in four rows of two. A day card
// lists the events that start on it in the order of the selected day's list, scrolling with the
// wheel when they do not fit; its title opens the day's page and its add button adds a task on
// it. Cards and rows are painted, not widgets; only the summary card's body (a live, scrollable
// preview) is one.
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
    // The events listed on day i, in the order of the selected day's list.
    QList<int> eventsOfDay(int day) const;
    // The row of an event where it is shown now (empty when it is scrolled out of its card).
    QRectF rowRect(int event) const;
    // A day card's rows scroll when they do not fit: how far, and a step of it (false when the
    // card cannot move that way).
    double scrollOf(int day) const;
    bool scrollDay(int day, double by);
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
    void wheelEvent(QWheelEvent *event) override;

private:
    QRectF bodyRect(int day) const;
    double maxScroll(int day) const;
    // The rows of a day card that show now, at their places.
    QList<std::pair<QRectF, int>> rowsOf(int day) const;
    void clampScroll();

    QDate m_weekStart;
    const MyEventList *m_events = nullptr;
    const CalendarLayout::DateIndex *m_index = nullptr;
    ScheduleSetting m_setting;
    double m_scroll[7] = {};
    ScheduleRowTicks *m_ticks;
    WeekSummaryCell *m_summaryCell;
};

} // namespace tarnwick
