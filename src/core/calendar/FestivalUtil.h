#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace tarnwick {

struct Todo;

// Holiday marks of days and the next date of a repeating task.
class FestivalUtil
{
public:
    // Holiday mark of a day.
    enum RestState { Ordinary = 0, Holiday = 1, AdjustedWorkday = 2 };

    // The repeat fields of a task, as the search reads them.
    struct RepeatRule
    {
        QDate date; // this occurrence; invalid when the task has no date
        qint64 repeatMode = 0;
        qint64 repeatPeriod = 1;
        QString selectedWeeks;
        QString selectedMonths;
        qint64 lunarMode = 0;
        qint64 selectedYearsMonth = 0;
        qint64 selectedYearsDay = 0;
        qint64 selectedYearsMonthLunar = 0;
        qint64 selectedYearsDayLunar = 0;
        qint64 endMode = 0;
        qint64 endCount = 2;
        qint64 number = 1;
        QDate endDate; // end mode 2; invalid when not set
        qint64 festivalMode = 0;
        qint64 workMode = 0;
        qint64 isJumpWeekends = 0;

        static RepeatRule fromTodo(const Todo &todo);
    };

    // 2 when the day is an adjusted working day, else 1 when it is a statutory holiday, else 0.
    // Reads the holiday calendar of the global provider container (loading it on first use).
    static int getDayRestState(const QDate &date);

    // The first date after the task's own date on which its repeat rule lets it occur again, or
    // nothing when the series has ended or no date is in reach. Periods are counted from
    // `anchorDate` unless `ignorePeriod`. Throws RepeatRuleFormatError for a weekday or month-day
    // list that is not a JSON array. A bounded day-by-day scan (at most 3650 days).
    static std::optional<QDate> getNextRepeatDate(
        const Todo &todo, const QDate &anchorDate, bool ignorePeriod);
    static std::optional<QDate> getNextRepeatDateSub(
        const RepeatRule &rule, const QDate &anchorDate, bool ignorePeriod);

    // The date `occurrenceNumber`'s spaced-repetition gap after `date`.
    static QDate getAiBinHaoSiDay(const QDate &date, qint64 occurrenceNumber);

    // How many occurrences a calendar view expands for the task.
    static qint64 getMaxShownRepeat(const Todo &todo);
};

} // namespace tarnwick
