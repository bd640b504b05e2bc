#pragma once

#include "core/model/TodoRepeatDto.h"

#include <QDate>
#include <QStringList>

#include <optional>

namespace tarnwick {

// The repeat editor's state and what its controls do, without widgets. Every control changes
// only its own field, so the weekdays, days, yearly date, end and period of other modes stay in
// the rule; `rule()` is what the editor reports after each change.
class RepeatRuleEditor
{
public:
    // The rows below the mode rows that a mode may cover.
    enum class Row { duration, festival, work, period };

    explicit RepeatRuleEditor(const TodoRepeatDto &input);

    // The editor's state with the input's occurrence number, which the editor never changes.
    TodoRepeatDto rule() const;

    void setRepeatMode(qint64 mode) { m_rule.repeatMode = mode; }
    void setJumpWeekends(bool on) { m_rule.isJumpWeekends = on ? 1 : 0; }
    // A selected weekday (1 Monday … 7 Sunday) leaves the list, another joins it at the end.
    void toggleWeekday(qint64 weekday);
    // The same for days of the month (32 = the last day); true when the day 32 was just chosen,
    // when the editor explains "🔚".
    bool toggleMonthDay(qint64 day);
    // The yearly date from the picker, kept in both calendars so the lunar switch needs no pick.
    void setYearlyDate(QDate date);
    void setLunarMode(qint64 mode) { m_rule.lunarMode = mode; }
    void setEndMode(qint64 mode) { m_rule.endMode = mode; }
    void setEndDate(QDate date);
    void setFestivalMode(qint64 mode) { m_rule.festivalMode = mode; }
    void setWorkMode(qint64 mode) { m_rule.workMode = mode; }
    // The position chosen in `countTexts` / `periodTexts`.
    void chooseEndCount(int index) { m_rule.endCount = index + 2; }
    void choosePeriod(int index) { m_rule.repeatPeriod = index + 1; }

    // Where the yearly date picker opens: this year's month and day when one is chosen and exists
    // this year (29 February does not every year).
    std::optional<QDate> yearlyPickerStart(QDate today) const;
    std::optional<QDate> endDatePickerStart() const;

    // 重复2次 … 重复99次.
    static QStringList countTexts();
    // 每1天 … 每99天 (周, 月, 年 for the other modes).
    static QStringList periodTexts(qint64 repeatMode);
    // Whether a row takes taps in a mode; a covered row is greyed out.
    static bool rowEnabled(Row row, qint64 repeatMode);
    // The rule as it is saved: a weekly or monthly rule without a day to repeat on would repeat
    // on no day, so it is saved as no repeat (its lists kept) and never reaches the next-date
    // search.
    static TodoRepeatDto forSaving(const TodoRepeatDto &rule);

private:
    TodoRepeatDto m_rule;
};

} // namespace tarnwick
