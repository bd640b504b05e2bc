#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The application's wording of dates, times and durations, and a few recurring date
// calculations. "Today" is always the local date of the clock's now (Clock::instance()).
class MyTimeUtil
{
public:
    // "周一" … "周日" and the one-character forms "一" … "日", Monday first.
    static const QStringList kWeekdayNames;
    static const QStringList kWeekdayShortNames;

    // Arguments of coreDataTaskStartTime2Str, in the order of the named parameters.
    struct TaskStartTime
    {
        qint64 day = 0;
        qint64 hour = -1;
        qint64 minute = -1;
        qint64 month = 0;
        qint64 year = 0;
        bool isSimple = false;
        bool showDate = true;
        bool showYear = true;
        qint64 timeDisplayMode = 0; // 0 adaptive, 1 date, 2 relative word, 3 both
    };

    // Arguments of coreDataTaskPeriodTime2Str, in the order of the named parameters.
    struct TaskPeriodTime
    {
        qint64 day = 0;
        qint64 day2 = 0;
        qint64 hour = -1;
        qint64 hour2 = -1;
        bool isAllDay = false;
        qint64 minute = -1;
        qint64 minute2 = -1;
        qint64 month = 0;
        qint64 month2 = 0;
        qint64 year = 0;
        qint64 year2 = 0;
    };

    static QDateTime now();
    static QDateTime currentDateOnly();
    static QDateTime nextMonday();
    static QDateTime thisSaturday();
    static bool isMillisecondsExpired(qint64 epochMs);
    static bool isDateExpired(
        qint64 year, qint64 month, qint64 day, qint64 year2, qint64 month2, qint64 day2, bool isPeriod);
    // Start of the key-task period (`trobType` 0-6) that contains today; throws
    // std::invalid_argument("trobType非法:<type>") for any other type.
    static QDateTime getStartTime(qint64 trobType);

    static QString timeHHMM(qint64 hour, qint64 minute);
    static QString timeMMss(qint64 seconds);
    static QString getCurrentTimeStr(bool countDown, qint64 elapsedSeconds, qint64 totalSeconds);
    static QString seconds2Str(qint64 seconds);

    static QString relativeDays(qint64 year, qint64 month, qint64 day);
    static QString relativeDaysFromMilliseconds(qint64 epochMs);
    // The entry panel's date word; -1 (or no date) reads "无".
    static QString dateStrInInputtingWidget(qint64 year, qint64 month, qint64 day);
    static QString dateStrInInputtingWidgetFromMilliseconds(qint64 epochMs);
    static bool showRelativeDays(qint64 year, qint64 month, qint64 day);
    static bool showRelativeDaysFromMilliseconds(qint64 epochMs);

    static QString coreDataTaskStartTime2Str(const TaskStartTime &t);
    static QString coreDataTaskPeriodTime2Str(const TaskPeriodTime &t);
    static QString coreDataGeneratedTimestamp2Str(qint64 epochMs);

    // Calendar days from the local date of `from` to that of `to`, whatever the times of day:
    // yesterday at 15:00 is one day before today, not "today" by elapsed hours, and a
    // daylight-saving change never shifts a date.
    static qint64 daysBetween(const QDateTime &from, const QDateTime &to);
    // Local 00:00 of a date given by parts, or an invalid value when any part is below 1 or the
    // date does not exist.
    static QDateTime dateOf(qint64 year, qint64 month, qint64 day);
};

} // namespace tarnwick
