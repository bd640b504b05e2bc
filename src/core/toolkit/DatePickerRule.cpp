/*
 * Does the calendar arithmetic behind the date pickers as pure functions of a view and a date.
 * pageStart normalises a date to the first day of its page, and the other page functions expect
 * such a start: paging, the page's end, its slots and its title all count from it. childView and
 * parentView move between the four views, and nextRange takes the old selection and returns the
 * new one, so the caller holds all state.
 */
#include "core/toolkit/DatePickerRule.h"

#include <algorithm>

namespace tarnwick {

namespace {
int floorTo(int year, int step)
{
    // The remainder is made non-negative first, because C++ gives -3 % 10 as -3: year -3 goes down
    // to -10, and 2024 with step 100 goes to 2000.
    return year - ((year % step) + step) % step;
}
} // namespace

double DatePickerRule::monthViewHeight(double width, double maxRowHeight)
{
    // A width of 366 leaves 350 for the days, so 50 each; with a maximum row height of 40 the
    // result is 44 + 28 + 240 = 312.
    const double day = std::max(0.0, width - 2 * kSideInset) / 7;
    return kHeaderHeight + kWeekdayHeight + 6 * std::min(day, maxRowHeight);
}

QDate DatePickerRule::pageStart(DateRangePickerView view, const QDate &date)
{
    switch (view) {
    case DateRangePickerView::month:
        return QDate(date.year(), date.month(), 1);
    case DateRangePickerView::year:
        return QDate(date.year(), 1, 1);
    case DateRangePickerView::decade:
        return QDate(floorTo(date.year(), 10), 1, 1);
    case DateRangePickerView::century:
        return QDate(floorTo(date.year(), 100), 1, 1);
    }
    return date;
}

QDate DatePickerRule::shiftPage(DateRangePickerView view, const QDate &start, int pages)
{
    switch (view) {
    case DateRangePickerView::month:
        // Counting from the 1st matters here: addMonths shortens a day that the target month
        // lacks, which would shift a later start.
        return start.addMonths(pages);
    case DateRangePickerView::year:
        return start.addYears(pages);
    case DateRangePickerView::decade:
        return start.addYears(10 * pages);
    case DateRangePickerView::century:
        return start.addYears(100 * pages);
    }
    return start;
}

QDate DatePickerRule::pageEnd(DateRangePickerView view, const QDate &start)
{
    // One day before the next page begins, so month lengths and leap years need no case: February
    // 2024 ends on the 29th.
    return shiftPage(view, start, 1).addDays(-1);
}

bool DatePickerRule::pageReachable(
    DateRangePickerView view, const QDate &start, const QDate &earliest, const QDate &latest)
{
    // Two inclusive spans overlap when each starts no later than the other ends, so a page only
    // partly inside the limits still counts.
    return pageEnd(view, start) >= earliest && start <= latest;
}

QList<DatePickerRule::Slot> DatePickerRule::pageSlots(
    DateRangePickerView view, const QDate &start, int firstDayOfWeek)
{
    QList<Slot> out;
    switch (view) {
    case DateRangePickerView::month: {
        // The days to step back to the week's start; + 7 keeps the remainder from going negative.
        // 1 February 2024 is a Thursday (4): with Sunday first (7) this is 4, and the grid starts
        // on 28 January.
        const int back = (start.dayOfWeek() - firstDayOfWeek + 7) % 7;
        const QDate first = start.addDays(-back);
        for (int i = 0; i < 42; ++i) {
            const QDate d = first.addDays(i);
            out.append({ d, d.month() == start.month() && d.year() == start.year() });
        }
        break;
    }
    case DateRangePickerView::year:
        for (int m = 1; m <= 12; ++m) {
            out.append({ QDate(start.year(), m, 1), true });
        }
        break;
    case DateRangePickerView::decade:
        // For 2020 the slots run from 2019 to 2030, and those two end slots are marked as outside.
        for (int i = -1; i <= 10; ++i) {
            out.append({ QDate(start.year() + i, 1, 1), i >= 0 && i <= 9 });
        }
        break;
    case DateRangePickerView::century:
        // The same twelve slots in steps of ten years: for 2000 they run from 1990 to 2100.
        for (int i = -1; i <= 10; ++i) {
            out.append({ QDate(start.year() + 10 * i, 1, 1), i >= 0 && i <= 9 });
        }
        break;
    }
    return out;
}

QStringList DatePickerRule::weekdayNames(int firstDayOfWeek)
{
    static const QStringList names { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日") };
    QStringList out;
    // A value outside 1 to 7 falls back to Sunday.
    const int first = firstDayOfWeek >= 1 && firstDayOfWeek <= 7 ? firstDayOfWeek : 7;
    for (int i = 0; i < 7; ++i) {
        // The names start with Monday at index 0, so a day number is one more than its index; with
        // Sunday first the indexes run 6, 0, 1 up to 5.
        out.append(names.at((first - 1 + i) % 7));
    }
    return out;
}

QString DatePickerRule::headerText(DateRangePickerView view, const QDate &start)
{
    switch (view) {
    case DateRangePickerView::month:
        return QStringLiteral("%1年%2月").arg(start.year()).arg(start.month());
    case DateRangePickerView::year:
        return QStringLiteral("%1年").arg(start.year());
    case DateRangePickerView::decade:
        return QStringLiteral("%1 - %2").arg(start.year()).arg(start.year() + 9);
    case DateRangePickerView::century:
        return QStringLiteral("%1 - %2").arg(start.year()).arg(start.year() + 99);
    }
    return {};
}

DateRangePickerView DatePickerRule::childView(DateRangePickerView view)
{
    switch (view) {
    case DateRangePickerView::century:
        return DateRangePickerView::decade;
    case DateRangePickerView::decade:
        return DateRangePickerView::year;
    case DateRangePickerView::year:
    case DateRangePickerView::month:
        break;
    }
    return DateRangePickerView::month;
}

DateRangePickerView DatePickerRule::parentView(DateRangePickerView view)
{
    switch (view) {
    case DateRangePickerView::month:
        return DateRangePickerView::year;
    case DateRangePickerView::year:
        return DateRangePickerView::decade;
    case DateRangePickerView::decade:
    case DateRangePickerView::century:
        break;
    }
    return DateRangePickerView::century;
}

DatePickerRule::Range DatePickerRule::nextRange(const Range &current, const QDate &tapped)
{
    // A new range starts when there is no start yet or the range is complete; the invalid end
    // marks it as waiting for the second tap.
    if (!current.start.isValid() || current.end.isValid()) {
        return { tapped, QDate() };
    }
    // Tapping the start day again is not earlier than the start, so it completes a range of one
    // day.
    return tapped < current.start ? Range { tapped, current.start } : Range { current.start, tapped };
}

} // namespace tarnwick
