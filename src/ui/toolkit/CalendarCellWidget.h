#pragma once

#include "ui/toolkit/DateRangePicker.h"

class QVariantAnimation;

namespace tarnwick {

// A cell of the month picker (MonthCalendarWidget). In the month view a day: its number over
// the lunar line (solar term or festival in the primary colour, else the lunar day greyed),
// today's filled circle while today is not selected, and the "休"/"班" badge of a statutory
// holiday or an adjusted working day in a Chinese interface. In the other views a month, year
// or decade, filled when selected. Repaints when new holiday data arrive.
class CalendarCellWidget : public DatePickerCell
{
    Q_OBJECT
public:
    explicit CalendarCellWidget(QWidget *parent = nullptr);

    // What the cell shows now (for the month view).
    CalendarCellRule::DayCell dayCell() const;
    // How far today's circle has faded in (0..1); it fades over 300 ms when it comes or goes.
    double todayCircleOpacity() const { return m_circle; }

    // The "休"/"班" badge in the circle `box` (its side 14 at least, so that the bold glyph of 10
    // pixels reads), white on a fill that white text reads on; the calendars share it.
    // The 休/班 badge's side, the same in every calendar that draws it.
    static constexpr int kBadgeSize = 16;
    static void paintBadge(QPainter &p, const QRectF &box, CalendarCellRule::Badge badge, double opacity);

protected:
    void contextChanged(const DatePickerCellContext &previous) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintDay(QPainter &p);
    void paintPeriodCell(QPainter &p);

    QVariantAnimation *m_fade;
    double m_circle = 0;
};

} // namespace tarnwick
