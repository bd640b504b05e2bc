/*
 * Works out the content of calendar cells from the dates and flags passed in, keeping no state
 * between calls. dayCell() joins the separate decisions on label, badge, opacity and selection
 * into one record. The two period functions do the same for month, year and decade cells: the
 * month picker matches a list of dates and dims cells out of range, while the dialog matches one
 * date. Both take decade limits from the same helper, so a decade's text and its selection agree.
 */
#include "core/calendar/CalendarCellRule.h"

#include "core/calendar/LunarUtil.h"

#include <algorithm>

namespace tarnwick {

namespace {
// Packs a date into a number that sorts by date: 2024-02-09 gives 20240209.
int dayKey(const QDate &date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// 2024 has remainder 4 and gives 2020. The extra + 10 and % 10 handle negative years, where C++
// remainders are negative: -3 gives remainder 7 and so -10, not 0.
int decadeStart(int year)
{
    return year - ((year % 10) + 10) % 10;
}

// Invalid dates are skipped before the match runs; otherwise a null entry would equal an invalid
// cell date.
bool anyMatches(const QList<QDate> &dates, const std::function<bool(const QDate &)> &match)
{
    return std::any_of(dates.begin(), dates.end(), [&](const QDate &d) { return d.isValid() && match(d); });
}
} // namespace

CalendarCellRule::DayLabel CalendarCellRule::dayLabel(const QDate &date)
{
    const int key = dayKey(date);
    // Both bounds are inclusive. The check comes first so that LunarUtil is asked only about dates
    // in its range.
    if (!date.isValid() || key < LunarUtil::kFirstSupportedDay || key > LunarUtil::kLastSupportedDay) {
        return {};
    }
    const LunarUtil::DayLabel label = LunarUtil::dayLabel(date.year(), date.month(), date.day());
    // An empty text also gets kind none, so a label with a kind always has text to draw.
    if (label.text.isEmpty()) {
        return {};
    }
    return { label.text, label.isFestival ? LabelKind::festival : LabelKind::lunarDay };
}

CalendarCellRule::Badge CalendarCellRule::badge(int restState, bool chineseUi)
{
    if (!chineseUi) {
        return Badge::none;
    }
    return restState == 1 ? Badge::rest : restState == 2 ? Badge::work : Badge::none;
}

QString CalendarCellRule::badgeText(Badge badge)
{
    switch (badge) {
    case Badge::rest:
        return QStringLiteral("休");
    case Badge::work:
        return QStringLiteral("班");
    case Badge::none:
        break;
    }
    return {};
}

// Both ends count as reachable. A period cell is judged by the single date passed in, so with an
// earliest date of 2024-03-15 the cell for 2024-03-01 is dimmed.
double CalendarCellRule::opacity(const QDate &date, const QDate &earliest, const QDate &latest)
{
    return date >= earliest && date <= latest ? 1.0 : 0.3;
}

CalendarCellRule::DayCell CalendarCellRule::dayCell(const QDate &date, const QList<QDate> &selected,
    const QDate &today, const QDate &earliest, const QDate &latest, int restState, bool chineseUi)
{
    DayCell cell;
    cell.day = date.day();
    cell.label = dayLabel(date);
    cell.today = date == today;
    cell.selected = anyMatches(selected, [&](const QDate &d) { return d == date; });
    cell.opacity = opacity(date, earliest, latest);
    // Comparing doubles exactly works here because opacity() returns the literal 1.0 or 0.3 and
    // calculates nothing.
    cell.inRange = cell.opacity == 1.0;
    cell.todayCircle = cell.today && !cell.selected;
    cell.badge = badge(restState, chineseUi);
    return cell;
}

// Any year of the decade gives the same text: 2020 and 2024 both yield "2020 - 2029".
QString CalendarCellRule::decadeText(int year)
{
    const int start = decadeStart(year);
    return QStringLiteral("%1 - %2").arg(start).arg(start + 9);
}

CalendarCellRule::PeriodCell CalendarCellRule::monthPickerPeriodCell(DateRangePickerView view,
    const QDate &date, const QList<QDate> &selected, const QDate &earliest, const QDate &latest)
{
    PeriodCell cell;
    cell.opacity = opacity(date, earliest, latest);
    switch (view) {
    case DateRangePickerView::year:
        cell.text = QString::number(date.month());
        cell.selected = anyMatches(
            selected, [&](const QDate &d) { return d.year() == date.year() && d.month() == date.month(); });
        break;
    case DateRangePickerView::decade:
        cell.text = QString::number(date.year());
        cell.selected = anyMatches(selected, [&](const QDate &d) { return d.year() == date.year(); });
        break;
    case DateRangePickerView::century: {
        const int start = decadeStart(date.year());
        cell.text = decadeText(date.year());
        // Testing for an empty list first is what allows first() to be called.
        cell.selected = !selected.isEmpty() && selected.first().isValid() && selected.first().year() >= start
            && selected.first().year() <= start + 9;
        break;
    }
    case DateRangePickerView::month:
        cell.text = QString::number(date.day());
        cell.selected = anyMatches(selected, [&](const QDate &d) { return d == date; });
        break;
    }
    return cell;
}

// No range is passed in, so opacity keeps its default of 1.0.
CalendarCellRule::PeriodCell CalendarCellRule::dialogPeriodCell(
    DateRangePickerView view, const QDate &date, const QDate &selected)
{
    PeriodCell cell;
    // An invalid date reports 0 for year and month, so it must be ruled out before those are
    // compared.
    const bool has = selected.isValid();
    switch (view) {
    case DateRangePickerView::year:
        cell.text = QStringLiteral("%1月").arg(date.month());
        cell.selected = has && selected.year() == date.year() && selected.month() == date.month();
        break;
    case DateRangePickerView::decade:
        cell.text = QString::number(date.year());
        cell.selected = has && selected.year() == date.year();
        break;
    case DateRangePickerView::century: {
        const int start = decadeStart(date.year());
        cell.text = decadeText(date.year());
        cell.selected = has && selected.year() >= start && selected.year() <= start + 9;
        break;
    }
    case DateRangePickerView::month:
        cell.text = QString::number(date.day());
        cell.selected = has && selected == date;
        break;
    }
    return cell;
}

} // namespace tarnwick
