#pragma once

#include "core/calendar/CalendarCellRule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The page arithmetic and the range selection of the date pickers, without widgets. A page is
// what one view shows at a time: a month of days (six weeks), a year of months, a decade of
// years, a century of decades; it is named by its first day.
class DatePickerRule
{
public:
    // The month view's fixed parts: the header with the title and the arrows, the row of day
    // names, and the grid's inset from the picker's sides (it keeps the cells' badges off a
    // dialog's rounded corners). The picker draws them; the rules that size a picker count them.
    static constexpr int kHeaderHeight = 44;
    static constexpr int kWeekdayHeight = 28;
    static constexpr int kSideInset = 8;
    // The height of a month view `width` wide whose six rows of days are as tall as a day is
    // wide, but no taller than `maxRowHeight`: a wider picker gets wider days, not taller ones.
    static double monthViewHeight(double width, double maxRowHeight);

    // The first day of the page of `view` that holds `date`.
    static QDate pageStart(DateRangePickerView view, const QDate &date);
    // The page `pages` pages after (before, when negative) the one starting at `start`.
    static QDate shiftPage(DateRangePickerView view, const QDate &start, int pages);
    // Whether any day of the page lies in [earliest, latest].
    static bool pageReachable(
        DateRangePickerView view, const QDate &start, const QDate &earliest, const QDate &latest);
    // The last day of the page.
    static QDate pageEnd(DateRangePickerView view, const QDate &start);

    // One slot of a page's grid: the first day of what it stands for, and whether it belongs to
    // the page (a slot outside it is left empty).
    struct Slot
    {
        QDate date;
        bool inPage = true;
    };
    // Month: 42 days from the week start on or before the 1st (`firstDayOfWeek` 1 Monday … 7
    // Sunday). Year: 12 months. Decade and century: 12 slots, the years (decades) of the page
    // between one before and one after it.
    static QList<Slot> pageSlots(DateRangePickerView view, const QDate &start, int firstDayOfWeek);
    static int columns(DateRangePickerView view) { return view == DateRangePickerView::month ? 7 : 4; }
    // The day names of the month view's header row, starting with `firstDayOfWeek`.
    static QStringList weekdayNames(int firstDayOfWeek);
    // "2024年2月", "2024年", "2020 - 2029", "2000 - 2099".
    static QString headerText(DateRangePickerView view, const QDate &start);

    // The view a tap on a cell opens (month for month), and the view the header leads up to
    // (century for century).
    static DateRangePickerView childView(DateRangePickerView view);
    static DateRangePickerView parentView(DateRangePickerView view);

    // A date range while it is being picked: the end is invalid until the second tap.
    struct Range
    {
        QDate start;
        QDate end;
        bool operator==(const Range &) const = default;
    };
    // The first tap (and every tap after a complete range) starts a new range; the second
    // completes it, taking the earlier date as the start.
    static Range nextRange(const Range &current, const QDate &tapped);
};

} // namespace tarnwick
