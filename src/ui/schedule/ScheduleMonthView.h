#pragma once

#include "core/schedule/CalendarLayout.h"
#include "core/schedule/ScheduleSetting.h"

#include <QWidget>

namespace tarnwick {

// The month grid of the schedule (also cut to one or two week rows for the list views): day
// cells with lunar lines and holiday badges, events painted as tiles in lanes with multi-day
// spans and each day's overflow. Nothing here is a widget per event: tiles are painted and hit
// by position.
class ScheduleMonthView : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleMonthView(QWidget *parent = nullptr);

    struct State
    {
        QList<QDate> dates; // rows × 7
        QDate displayDate;
        QDate selectedDate; // drawn as selected when valid
        MyCalendarView view = MyCalendarView::month;
        bool large = true;
        // Events are drawn as dots instead of tiles (the list views).
        bool dots = false;
    };
    void setState(const State &state);
    // The events and their index by date; both must outlive the view's next setEvents.
    void setEvents(const MyEventList *events, const CalendarLayout::DateIndex *index);
    void setSetting(const ScheduleSetting &setting);

    const State &state() const { return m_state; }
    int rows() const { return static_cast<int>(m_state.dates.size() / 7); }
    // Event rows per cell at the current height (whole rows only).
    int lanes() const;
    QRectF gridRect() const;
    QRectF cellRect(int index) const;
    // The tile under a point: the event's index in the event list, -1 when none.
    int eventAt(const QPointF &point) const;
    // How many paints ran (tests and the benchmark).
    int paints() const { return m_paints; }

Q_SIGNALS:
    void dateTapped(const QDate &date);
    void eventTapped(int event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    State m_state;
    const MyEventList *m_events = nullptr;
    const CalendarLayout::DateIndex *m_index = nullptr;
    ScheduleSetting m_setting;
    QList<CalendarLayout::WeekRow> m_rows;
    // A painted tile: its place, the event, and for a cell's overflow the whole lane with the
    // number of events it stands for.
    struct Tile
    {
        QRectF rect;
        QRectF cellLane;
        int event = -1;
        int hidden = 0;
        bool continuesBefore = false;
        bool continuesAfter = false;
    };
    QList<Tile> tiles() const;
    int m_paints = 0;
};

} // namespace tarnwick
