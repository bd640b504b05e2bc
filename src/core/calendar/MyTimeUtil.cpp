/*
 * Turns dates, moments and durations into the Chinese texts of the interface and supplies the day
 * boundaries they are measured from. Current time comes from Clock, so the functions share one
 * source of now. Date fields pass through dateOf, which returns an invalid QDateTime for unset or
 * impossible values, and callers test for that before formatting. Relative words rest on
 * daysBetween, which counts calendar days, and the week words on half-open ranges of seven days
 * from a week start at 00:00.
 */
#include "core/calendar/MyTimeUtil.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"

#include <QRegularExpression>

#include <stdexcept>

namespace tarnwick {

// Monday comes first: the lists are indexed with dayOfWeek() - 1.
const QStringList MyTimeUtil::kWeekdayNames = {
    QStringLiteral("周一"),
    QStringLiteral("周二"),
    QStringLiteral("周三"),
    QStringLiteral("周四"),
    QStringLiteral("周五"),
    QStringLiteral("周六"),
    QStringLiteral("周日"),
};

const QStringList MyTimeUtil::kWeekdayShortNames = {
    QStringLiteral("一"),
    QStringLiteral("二"),
    QStringLiteral("三"),
    QStringLiteral("四"),
    QStringLiteral("五"),
    QStringLiteral("六"),
    QStringLiteral("日"),
};

namespace {

QString twoDigits(qint64 n)
{
    // Two is a minimum width; a longer number keeps its digits.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QDateTime midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

QString shortName(const QDateTime &t)
{
    return MyTimeUtil::kWeekdayShortNames.at(t.date().dayOfWeek() - 1);
}

// Monday 00:00 of the current week.
QDateTime currentMonday()
{
    const QDate today = Clock::instance().today();
    return midnight(today.addDays(1 - today.dayOfWeek()));
}

} // namespace

QDateTime MyTimeUtil::now()
{
    return Clock::instance().now();
}

QDateTime MyTimeUtil::currentDateOnly()
{
    return midnight(Clock::instance().today());
}

QDateTime MyTimeUtil::nextMonday()
{
    const QDate today = Clock::instance().today();
    // On a Monday this is 7 days ahead, not today; on a Sunday it is tomorrow.
    return midnight(today.addDays(8 - today.dayOfWeek()));
}

QDateTime MyTimeUtil::thisSaturday()
{
    const QDate today = Clock::instance().today();
    // Weeks end on Sunday here, so on a Sunday the result is the day before.
    return midnight(today.addDays(6 - today.dayOfWeek()));
}

bool MyTimeUtil::isMillisecondsExpired(qint64 epochMs)
{
    // Compared with today at 00:00, so a moment earlier today has not expired yet.
    return QDateTime::fromMSecsSinceEpoch(epochMs) < currentDateOnly();
}

bool MyTimeUtil::isDateExpired(
    qint64 year, qint64 month, qint64 day, qint64 year2, qint64 month2, qint64 day2, bool isPeriod)
{
    // A period is judged by its end date and so does not expire while it is running. Without a
    // valid date the result is false.
    const QDateTime date = isPeriod ? dateOf(year2, month2, day2) : dateOf(year, month, day);
    return date.isValid() && date < currentDateOnly();
}

// Start of the span chosen by trobType: today, this week from Monday, this month, quarter or year.
// Types 0 and 6 share a fixed date in 1990; an unknown type throws std::invalid_argument.
QDateTime MyTimeUtil::getStartTime(qint64 trobType)
{
    const QDate today = Clock::instance().today();
    switch (trobType) {
    case 0:
    case 6:
        return midnight(QDate(1990, 1, 1));
    case 1:
        return midnight(today);
    case 2:
        return midnight(today.addDays(1 - today.dayOfWeek()));
    case 3:
        return midnight(QDate(today.year(), today.month(), 1));
    case 4:
        // Integer division groups the months by three: August gives 7 / 3 * 3 + 1 = 7, so its
        // quarter starts on 1 July.
        return midnight(QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1));
    case 5:
        return midnight(QDate(today.year(), 1, 1));
    default:
        throw std::invalid_argument(QStringLiteral("trobType非法:%1").arg(trobType).toStdString());
    }
}

QString MyTimeUtil::timeHHMM(qint64 hour, qint64 minute)
{
    return (hour <= 9 ? QStringLiteral("0") : QString()) + QString::number(hour) + QLatin1Char(':')
        + (minute < 10 ? QStringLiteral("0") : QString()) + QString::number(minute);
}

QString MyTimeUtil::timeMMss(qint64 seconds)
{
    // An overrun count-down reads 00:00 rather than negative digits.
    seconds = qMax<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    QString text;
    // The hour part appears from 3600 seconds on: 125 gives "02:05" and 3725 gives "01:02:05".
    if (hours >= 1) {
        text = (hours <= 9 ? QStringLiteral("0") : QString()) + QString::number(hours) + QLatin1Char(':');
    }
    return text + twoDigits(seconds % 3600 / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

QString MyTimeUtil::getCurrentTimeStr(bool countDown, qint64 elapsedSeconds, qint64 totalSeconds)
{
    // Once the elapsed time passes the total, the difference is negative and timeMMss shows it as
    // 00:00.
    return timeMMss(countDown ? totalSeconds - elapsedSeconds : elapsedSeconds);
}

QString MyTimeUtil::seconds2Str(qint64 seconds)
{
    // The smaller unit is dropped, not rounded: 3725 seconds read "1h2m", 125 read "2m" and 45
    // read "45s".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    if (hours >= 1) {
        return QStringLiteral("%1h%2m").arg(hours).arg(minutes);
    }
    if (minutes >= 1) {
        return QStringLiteral("%1m").arg(minutes);
    }
    return QStringLiteral("%1s").arg(seconds);
}

QString MyTimeUtil::relativeDays(qint64 year, qint64 month, qint64 day)
{
    const QDateTime date = dateOf(year, month, day);
    return date.isValid() ? relativeDaysFromMilliseconds(date.toMSecsSinceEpoch()) : QString();
}

QString MyTimeUtil::relativeDaysFromMilliseconds(qint64 epochMs)
{
    // Whole calendar days are counted, so a moment late this evening is still 0 and reads 今天.
    const qint64 n = daysBetween(currentDateOnly(), QDateTime::fromMSecsSinceEpoch(epochMs));
    if (n == 0) {
        return QStringLiteral("今天");
    }
    return n < 0 ? QStringLiteral("过期%1天").arg(-n) : QStringLiteral("%1天后").arg(n);
}

QString MyTimeUtil::dateStrInInputtingWidget(qint64 year, qint64 month, qint64 day)
{
    const QDateTime date = dateOf(year, month, day);
    // -1 stands for no date and is shown as 无.
    return dateStrInInputtingWidgetFromMilliseconds(date.isValid() ? date.toMSecsSinceEpoch() : -1);
}

namespace {

// The entry panel's word for a moment, and whether it is a formatted date (then the panel shows
// a relative-day hint beside it).
struct InputtingWord
{
    QString text;
    bool isFormattedDate = false;
};

InputtingWord inputtingWord(qint64 epochMs)
{
    if (epochMs == -1) {
        return { QStringLiteral("无") };
    }
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(epochMs);
    const QDateTime today = MyTimeUtil::currentDateOnly();
    // The two days on either side of today get their own words before the week ranges are tried,
    // so they do not appear as weekday names.
    switch (MyTimeUtil::daysBetween(today, date)) {
    case 0:
        return { QStringLiteral("今天") };
    case 1:
        return { QStringLiteral("明天") };
    case 2:
        return { QStringLiteral("后天") };
    case -1:
        return { QStringLiteral("昨天") };
    case -2:
        return { QStringLiteral("前天") };
    default:
        break;
    }
    const qint64 setting = SpUtil::getInt(QStringLiteral("week_start_from"), 0);
    // Days since the week began, with 0 for a Sunday start and 1 for Monday. On a Wednesday that
    // is 3 or 2; on a Sunday, 0 or 6. Adding 7 keeps the result from going negative when the
    // setting exceeds today's weekday.
    const qint64 back = ((today.date().dayOfWeek() - setting) % 7 + 7) % 7;
    const QDateTime weekStart = today.addDays(-back);
    const QString name = MyTimeUtil::kWeekdayNames.at(date.date().dayOfWeek() - 1);
    // Each range includes its first midnight and excludes its last, so a week's first day belongs
    // to one range.
    if (date >= weekStart.addDays(-7) && date < weekStart) {
        return { QStringLiteral("上") + name };
    }
    if (date >= weekStart && date < weekStart.addDays(7)) {
        return { name };
    }
    if (date >= weekStart.addDays(7) && date < weekStart.addDays(14)) {
        return { QStringLiteral("下") + name };
    }
    const QDate d = date.date();
    if (d.year() == today.date().year()) {
        return { QStringLiteral("%1月%2日").arg(d.month()).arg(d.day()), true };
    }
    return { QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()), true };
}

} // namespace

QString MyTimeUtil::dateStrInInputtingWidgetFromMilliseconds(qint64 epochMs)
{
    return inputtingWord(epochMs).text;
}

bool MyTimeUtil::showRelativeDays(qint64 year, qint64 month, qint64 day)
{
    // Goes through the same inputtingWord as the text, so the hint appears exactly when the text
    // is a formatted date.
    const QDateTime date = dateOf(year, month, day);
    return showRelativeDaysFromMilliseconds(date.isValid() ? date.toMSecsSinceEpoch() : -1);
}

bool MyTimeUtil::showRelativeDaysFromMilliseconds(qint64 epochMs)
{
    return inputtingWord(epochMs).isFormattedDate;
}

QString MyTimeUtil::coreDataTaskStartTime2Str(const TaskStartTime &t)
{
    // Hour -1 means the task has no time of day; the empty text later also drops the separating
    // space.
    const QString time
        = t.hour == -1 ? QString() : twoDigits(t.hour) + QLatin1Char(':') + twoDigits(t.minute);
    // Checked before showDate, so a task without date fields gives an empty text even when it has
    // a time.
    if (t.year < 1 || t.month < 1 || t.day < 1) {
        return {};
    }
    if (!t.showDate) {
        return time;
    }
    const QDateTime date = dateOf(t.year, t.month, t.day);
    if (!date.isValid()) {
        return {};
    }
    const QDateTime today = currentDateOnly();
    const bool yearShown = t.showYear && t.year != today.date().year();
    const QString dateText = yearShown ? date.toString(QStringLiteral("yyyy年MM月dd日"))
                                       : date.toString(QStringLiteral("MM月dd日"));

    const qint64 n = daysBetween(today, date);
    QString relative;
    switch (n) {
    case 0:
        relative = QStringLiteral("今天");
        break;
    case 1:
        relative = QStringLiteral("明天");
        break;
    case 2:
        relative = QStringLiteral("后天");
        break;
    case -1:
        relative = QStringLiteral("昨天");
        break;
    case -2:
        relative = QStringLiteral("前天");
        break;
    default: {
        const QDateTime monday = currentMonday();
        // Weeks run from Monday here, whatever week_start_from says.
        if (date >= monday && date < monday.addDays(7)) {
            relative = QStringLiteral("周") + shortName(date);
        } else if (date >= monday.addDays(-7) && date < monday) {
            relative = QStringLiteral("上周") + shortName(date);
        } else if (date >= monday.addDays(7) && date < monday.addDays(14)) {
            relative = QStringLiteral("下周") + shortName(date);
        } else if (n < 1) {
            relative = QStringLiteral("%1天前").arg(-n);
        } else {
            relative = QStringLiteral("%1天后").arg(n);
        }
    }
    }

    const QString timeSuffix = time.isEmpty() ? QString() : QLatin1Char(' ') + time;
    // An unknown display mode is treated as 0.
    const qint64 mode = t.timeDisplayMode >= 0 && t.timeDisplayMode <= 3 ? t.timeDisplayMode : 0;
    if (mode == 0 && t.isSimple) {
        // In the simple form of mode 0 a near day shows its word alone and a more distant one its
        // date alone.
        return (n >= -2 && n <= 2 ? relative : dateText) + timeSuffix;
    }
    if (mode == 1) {
        return dateText + timeSuffix;
    }
    if (mode == 2) {
        return relative + timeSuffix;
    }
    static const QRegularExpression countOfDays(QStringLiteral("^[0-9]+天(前|后)$"));
    // When the year is already shown, a day count such as 400天前 is left out, while words such as
    // 上周五 are kept.
    if (mode == 0 && yearShown && countOfDays.match(relative).hasMatch()) {
        return dateText + timeSuffix;
    }
    // Mode 0 with isSimple has already returned, so this joins date and word for mode 3.
    if (t.isSimple) {
        return dateText + QLatin1Char(' ') + relative + timeSuffix;
    }
    return dateText + QStringLiteral("（") + relative + QStringLiteral("）") + timeSuffix;
}

QString MyTimeUtil::coreDataTaskPeriodTime2Str(const TaskPeriodTime &t)
{
    const auto timeText = [](qint64 hour, qint64 minute) {
        return hour == -1 ? QString() : twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
    };
    const QDateTime start = dateOf(t.year, t.month, t.day);
    const QDateTime end = dateOf(t.year2, t.month2, t.day2);
    if (!start.isValid() || !end.isValid()) {
        return {};
    }
    const int currentYear = Clock::instance().today().year();
    // The year is decided for each end separately: during 2024 a period may read
    // 2023年12月30日—01月02日.
    const auto dateText = [currentYear](const QDateTime &d) {
        return d.toString(
            d.date().year() == currentYear ? QStringLiteral("MM月dd日") : QStringLiteral("yyyy年MM月dd日"));
    };
    if (start.date() == end.date()) {
        if (t.isAllDay) {
            return dateText(start);
        }
        return dateText(start) + QStringLiteral("  ") + timeText(t.hour, t.minute) + QStringLiteral("—")
            + timeText(t.hour2, t.minute2);
    }
    // A period over several days shows its dates without times, even when times are set.
    return dateText(start) + QStringLiteral("—") + dateText(end);
}

QString MyTimeUtil::coreDataGeneratedTimestamp2Str(qint64 epochMs)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(epochMs);
    const QDateTime current = now();
    const QString hm = moment.toString(QStringLiteral("HH:mm"));
    const qint64 minutes = (current.toMSecsSinceEpoch() - epochMs) / 60000;
    // Minutes are truncated, so 59 seconds ago is 0. A moment in the future gives 0 or less and
    // also reads 刚刚.
    if (minutes < 1) {
        return QStringLiteral("刚刚");
    }
    // Tested before the date, so shortly after midnight a moment from three minutes ago reads 3分钟前
    // although it lies on the previous day.
    if (minutes < 5) {
        return QStringLiteral("%1分钟前").arg(minutes);
    }
    const QDate d = moment.date();
    const QDate today = current.date();
    if (d == today) {
        return hm;
    }
    const bool sameMonth = d.year() == today.year() && d.month() == today.month();
    if (sameMonth && d.day() == today.day() - 1) {
        return QStringLiteral("昨天 ") + hm;
    }
    if (sameMonth && d.day() == today.day() - 2) {
        return QStringLiteral("前天 ") + hm;
    }
    const QDateTime monday = currentMonday();
    if (moment >= monday && moment < monday.addDays(7)) {
        return QStringLiteral("周") + shortName(moment) + QLatin1Char(' ') + hm;
    }
    if (moment >= monday.addDays(-7) && moment < monday) {
        return QStringLiteral("上周") + shortName(moment) + QLatin1Char(' ') + hm;
    }
    // Reached by days of this month that lie outside both the current and the previous week.
    if (sameMonth) {
        return QStringLiteral("本月%1日 ").arg(d.day()) + hm;
    }
    if (d.year() == today.year()) {
        return moment.toString(QStringLiteral("MM月dd日 ")) + hm;
    }
    return moment.toString(QStringLiteral("yyyy年MM月dd日 ")) + hm;
}

qint64 MyTimeUtil::daysBetween(const QDateTime &from, const QDateTime &to)
{
    // The time of day is ignored: 23:59 to 00:01 the next day counts as 1. The result is negative
    // when `to` lies earlier.
    return from.date().daysTo(to.date());
}

QDateTime MyTimeUtil::dateOf(qint64 year, qint64 month, qint64 day)
{
    // The bounds are checked as 64-bit values before the casts to int, which could otherwise wrap
    // a huge number into a plausible one. Zero fields, meaning no date, are rejected here as well.
    if (year < 1 || month < 1 || day < 1 || year > 9999 || month > 12 || day > 31) {
        return {};
    }
    const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    // Catches days that fit the bounds but do not exist, such as 31 April.
    return date.isValid() ? midnight(date) : QDateTime();
}

} // namespace tarnwick
