#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace tarnwick {

// The views of the date pickers (not the schedule's calendar views): days of a month, months of
// a year, years of a decade, decades of a century.
enum class DateRangePickerView { month, year, decade, century };

// What a calendar cell shows, decided without any widget: the day cells' lunar line, holiday
// badge and emphasis, and the texts and selection of the month, year and decade cells. The
// widgets only paint these decisions in the theme's colours.
class CalendarCellRule
{
public:
    // The dates every date picker of the application can reach.
    static QDate earliestDate() { return QDate(1900, 1, 1); }
    static QDate latestDate() { return QDate(2100, 12, 31); }

    // The line under a day number.
    enum class LabelKind {
        none, // no line: the date lies outside the lunar tables
        lunarDay, // the lunar day's name (the month's name on its first day)
        festival, // a solar term or a festival
    };
    struct DayLabel
    {
        QString text;
        LabelKind kind = LabelKind::none;
    };
    // Solar term, then Gregorian, traditional and special festival, else the lunar day's name.
    // Nothing outside 1888-02-12 … 2111-12-31, the span of the lunar tables.
    static DayLabel dayLabel(const QDate &date);

    // The "休"/"班" badge of a holiday mark (1 statutory holiday, 2 adjusted working day; anything
    // else none). Shown only in a Chinese user interface, where the marks mean something.
    enum class Badge { none, rest, work };
    static Badge badge(int restState, bool chineseUi);
    static QString badgeText(Badge badge);

    // A day cell of the month picker.
    struct DayCell
    {
        int day = 0;
        DayLabel label;
        bool today = false;
        bool selected = false;
        bool inRange = true;
        // 1 in the reachable range, 0.3 outside.
        double opacity = 1.0;
        // Today's filled circle: today and not selected (the picker draws the selection).
        bool todayCircle = false;
        Badge badge = Badge::none;
    };
    static DayCell dayCell(const QDate &date, const QList<QDate> &selected, const QDate &today,
        const QDate &earliest, const QDate &latest, int restState, bool chineseUi);

    // A month, year or decade cell (`date` is the first day of what it stands for).
    struct PeriodCell
    {
        QString text;
        bool selected = false;
        double opacity = 1.0;
    };
    // The month picker's cells: the month number, the year, "2020 - 2029"; a decade is selected
    // when the first selected date lies in it.
    static PeriodCell monthPickerPeriodCell(DateRangePickerView view, const QDate &date,
        const QList<QDate> &selected, const QDate &earliest, const QDate &latest);
    // The date dialog's cells: "3月", the year, "2020 - 2029"; selected when `selected` lies in it.
    static PeriodCell dialogPeriodCell(DateRangePickerView view, const QDate &date, const QDate &selected);

    // The opacity of a cell: 1 when `date` lies in [earliest, latest], else 0.3 (a month, year or
    // decade cell is judged by its first day).
    static double opacity(const QDate &date, const QDate &earliest, const QDate &latest);
    static QString decadeText(int year);
};

} // namespace tarnwick
