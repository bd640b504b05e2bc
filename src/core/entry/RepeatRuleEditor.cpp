/*
 * Keeps a copy of a repeat rule and applies the editor's choices to it field by field. The toggles
 * and date setters change that copy, and the picker starts are computed from it. The static text
 * lists belong together with the index setters in the header, which turn a position back into a
 * number. `forSaving` stands apart from the live state: `rule()` may return a weekly rule with no
 * weekday, and only the saved copy is turned into no repeat.
 */
#include "core/entry/RepeatRuleEditor.h"

#include "core/calendar/LunarUtil.h"
#include "core/entry/RepeatSummary.h"

#include <algorithm>

namespace tarnwick {

namespace {
// Whether a list holds at least one value of [1, last].
bool hasDayWithin(const QList<qint64> &days, qint64 last)
{
    // False for an empty list and for one whose values all lie outside the range, such as {9}
    // against 7.
    return std::any_of(days.begin(), days.end(), [last](qint64 d) { return d >= 1 && d <= last; });
}

// Removes every copy of a selected value, or appends an unselected one; true when appended.
bool toggle(QList<qint64> &list, qint64 value)
{
    if (list.removeAll(value) > 0) {
        return false;
    }
    list.append(value);
    return true;
}
} // namespace

RepeatRuleEditor::RepeatRuleEditor(const TodoRepeatDto &input)
    : m_rule(input)
{
}

TodoRepeatDto RepeatRuleEditor::rule() const
{
    return m_rule;
}

void RepeatRuleEditor::toggleWeekday(qint64 weekday)
{
    // The list keeps the order of choosing; `RepeatSummary` sorts its own copy for the wording.
    toggle(m_rule.selectedWeeks, weekday);
}

bool RepeatRuleEditor::toggleMonthDay(qint64 day)
{
    // `toggle` must stay on the left of `&&`: with the comparison first, any day other than 32
    // would skip the call and never change the list.
    return toggle(m_rule.selectedMonths, day) && day == 32;
}

void RepeatRuleEditor::setYearlyDate(QDate date)
{
    // An invalid date leaves both calendars as they were, so the solar and lunar fields change
    // together or not at all.
    if (!date.isValid()) {
        return;
    }
    m_rule.selectedYearsMonth = date.month();
    m_rule.selectedYearsDay = date.day();
    const LunarDate lunar = LunarUtil::solarToLunar(date.year(), date.month(), date.day());
    m_rule.selectedYearsMonthLunar = lunar.month;
    m_rule.selectedYearsDayLunar = lunar.day;
}

void RepeatRuleEditor::setEndDate(QDate date)
{
    if (!date.isValid()) {
        return;
    }
    m_rule.endDateYear = date.year();
    m_rule.endDateMonth = date.month();
    m_rule.endDateDay = date.day();
}

std::optional<QDate> RepeatRuleEditor::yearlyPickerStart(QDate today) const
{
    if (m_rule.selectedYearsMonth == 0) {
        return std::nullopt;
    }
    const QDate start(today.year(), static_cast<int>(m_rule.selectedYearsMonth),
        static_cast<int>(m_rule.selectedYearsDay));
    return start.isValid() ? std::optional(start) : std::nullopt;
}

std::optional<QDate> RepeatRuleEditor::endDatePickerStart() const
{
    if (m_rule.endDateYear == 0) {
        return std::nullopt;
    }
    // Unlike the yearly picker, this uses the stored year, and parts that form no real date give
    // nullopt.
    const QDate start(static_cast<int>(m_rule.endDateYear), static_cast<int>(m_rule.endDateMonth),
        static_cast<int>(m_rule.endDateDay));
    return start.isValid() ? std::optional(start) : std::nullopt;
}

QStringList RepeatRuleEditor::countTexts()
{
    QStringList texts;
    // Position 0 stands for 2, which `chooseEndCount` relies on when it adds 2. A different first
    // number here must change that offset too.
    for (int n = 2; n <= 99; ++n) {
        texts.append(QStringLiteral("重复%1次").arg(n));
    }
    return texts;
}

QStringList RepeatRuleEditor::periodTexts(qint64 repeatMode)
{
    const QString unit = RepeatSummary::periodUnit(repeatMode);
    QStringList texts;
    // Starts at 1 to match the offset of 1 in `choosePeriod`. A mode outside 1 to 4 has an empty
    // unit, so its entries carry the number alone.
    for (int n = 1; n <= 99; ++n) {
        texts.append(QStringLiteral("每%1").arg(n) + unit);
    }
    return texts;
}

bool RepeatRuleEditor::rowEnabled(Row row, qint64 repeatMode)
{
    // Mode 5 enables the other rows but not the period row; mode 0 disables them all.
    return row == Row::period ? repeatMode >= 1 && repeatMode <= 4 : repeatMode >= 1 && repeatMode <= 5;
}

TodoRepeatDto RepeatRuleEditor::forSaving(const TodoRepeatDto &rule)
{
    TodoRepeatDto saved = rule;
    // Works on a copy, so the caller's rule keeps its mode. Mode 2 with weekdays {9} is saved as
    // mode 0, while mode 3 with {32} stays monthly because 32 counts as a day.
    if ((rule.repeatMode == 2 && !hasDayWithin(rule.selectedWeeks, 7))
        || (rule.repeatMode == 3 && !hasDayWithin(rule.selectedMonths, 32))) {
        saved.repeatMode = 0;
    }
    return saved;
}

} // namespace tarnwick
