#pragma once

#include "ui/toolkit/DateRangePicker.h"

#include <QDate>
#include <QWidget>

#include <functional>

namespace tarnwick {

// The application's month date picker: a month grid whose days show the lunar day, solar term
// or festival, today's circle and the "休"/"班" badges, in single or range selection, with the
// year, decade and century views behind its header. Embedded by the entry panel's date and
// period settings and the history calendar. Keeps a width-to-height ratio of 1.3.
class MonthCalendarWidget : public QWidget
{
    Q_OBJECT
public:
    using SelectionMode = DateRangePicker::SelectionMode;

    struct Options
    {
        // The first selected date (the range's start in range mode) and the range's end.
        QDate initialDate;
        QDate initialEndDate;
        // After a date was picked (single mode).
        std::function<void(const QDate &)> onDateSelected;
        // After a tap in range mode: start and end, the end being the start until the second tap.
        std::function<void(const QDate &start, const QDate &end)> onRangeSelected;
        SelectionMode selectionMode = SelectionMode::single;
        // Drives the displayed month; the picker keeps its own when none is given. Not owned.
        DatePickerController *controller = nullptr;
    };

    static constexpr double kAspectRatio = 1.3;
    // The days that can be picked; the others of a shown month are drawn faded.
    static QDate earliestDate() { return QDate(2000, 1, 1); }
    static QDate latestDate() { return QDate(2038, 1, 1); }

    explicit MonthCalendarWidget(Options options, QWidget *parent = nullptr);

    QDate selectedStart() const { return m_start; }
    QDate selectedEnd() const { return m_end; }
    DateRangePicker *picker() const { return m_picker; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void onDate(const QDate &date);
    void onRange(const QDate &start, const QDate &end);

    Options m_options;
    DateRangePicker *m_picker;
    QDate m_start;
    QDate m_end;
};

} // namespace tarnwick
