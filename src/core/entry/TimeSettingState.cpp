/*
 * Holds the schedule of one task while it is being edited and writes it back on request. The
 * constructor copies the task into members and fills unset repeat fields and a missing start date,
 * the control methods change those members, the text methods only read them, and `result` puts
 * them onto a copy of the original task. An hour of -1 means no time, an invalid end date means no
 * end, and "[]" means no reminders. Whether a start time is set also decides how the reminder
 * numbers are read, so controls that remove it clear the reminders as well. `withSchedule` and
 * `cleared` work on whole tasks and use none of this state.
 */
#include "core/entry/TimeSettingState.h"

#include "core/calendar/LunarUtil.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/entry/ReminderValue.h"
#include "core/entry/RepeatRuleEditor.h"
#include "core/entry/RepeatSummary.h"

namespace tarnwick {

namespace {
// The fields the sheet edits, in the order of the task record.
#define TARNWICK_SCHEDULE_FIELDS(F)                                                              \
    F(todoNoticeList) F(dateYear) F(dateMonth) F(dateDay) F(timeHour) F(timeMinute) F(dateYear2) \
    F(dateMonth2) F(dateDay2) F(timeHour2) F(timeMinute2) F(repeatMode) F(lunarMode) F(endMode)  \
    F(endCount) F(number) F(endDateYear) F(endDateMonth) F(endDateDay) F(festivalMode)           \
    F(workMode) F(selectedWeeks) F(selectedMonths) F(selectedYearsMonth) F(selectedYearsDay)     \
    F(selectedYearsMonthLunar) F(selectedYearsDayLunar) F(isAllDay) F(isPeriod)                  \
    F(repeatPeriod) F(isJumpWeekends) F(powerfulNotice) F(timeZoneMode) F(timeZone)

QDate settingDateOf(qint64 year, qint64 month, qint64 day)
{
    // Year 0 marks an unset date and becomes an invalid QDate, which the callers test with
    // `isValid`.
    return year == 0 ? QDate() : QDate(int(year), int(month), int(day));
}

int minutesOf(qint64 hour, qint64 minute)
{
    // Minutes since midnight, so that two times compare as plain numbers: 9:30 is 570. Callers
    // rule out an unset hour of -1 first.
    return int(hour * 60 + minute);
}

// The hour after `hour`, kept within the day: 23 stays 23.
qint64 nextHourWithinDay(qint64 hour)
{
    return std::min<qint64>(hour + 1, 23);
}
} // namespace

TimeSettingState::TimeSettingState(const Todo &todo, const QDateTime &now)
    : m_todo(todo)
    , m_today(now.date())
    , m_isAllDay(todo.isAllDay == 1)
    , m_isPeriod(todo.isPeriod == 1)
    , m_startHour(todo.timeHour)
    , m_startMinute(todo.timeMinute)
    , m_endHour(todo.timeHour2)
    , m_endMinute(todo.timeMinute2)
    , m_powerfulNotice(todo.powerfulNotice)
    , m_repeat(TodoRepeatDto::fromTodo(todo))
{
    // Each part falls back to today on its own. The mix may name no real day, such as 31 in a
    // month of 30, and then the whole date becomes today.
    const QDate start(int(todo.dateYear != 0 ? todo.dateYear : m_today.year()),
        int(todo.dateMonth != 0 ? todo.dateMonth : m_today.month()),
        int(todo.dateDay != 0 ? todo.dateDay : m_today.day()));
    m_start = start.isValid() ? start : m_today;
    m_end = settingDateOf(todo.dateYear2, todo.dateMonth2, todo.dateDay2);
    // A stored text that is not a list of numbers reads as no reminder.
    m_noticeList = ReminderValue::encode(ReminderValue::decode(todo.todoNoticeList));

    // These defaults give the repeat editor something selected at once. They don't switch
    // repeating on, because `repeatMode` is left alone.
    if (m_repeat.selectedWeeks.isEmpty()) {
        m_repeat.selectedWeeks = { 1, 2, 3, 4, 5 };
    }
    if (m_repeat.selectedMonths.isEmpty()) {
        m_repeat.selectedMonths = { m_today.day() };
    }
    if (m_repeat.selectedYearsMonth == 0) {
        m_repeat.selectedYearsMonth = m_today.month();
    }
    if (m_repeat.selectedYearsDay == 0) {
        m_repeat.selectedYearsDay = m_today.day();
    }
    // One conversion of today serves both lunar fields, and each is filled only if it is 0, so a
    // stored half is kept.
    if (m_repeat.selectedYearsMonthLunar == 0 || m_repeat.selectedYearsDayLunar == 0) {
        const LunarDate lunar = LunarUtil::solarToLunar(m_today.year(), m_today.month(), m_today.day());
        if (m_repeat.selectedYearsMonthLunar == 0) {
            m_repeat.selectedYearsMonthLunar = lunar.month;
        }
        if (m_repeat.selectedYearsDayLunar == 0) {
            m_repeat.selectedYearsDayLunar = lunar.day;
        }
    }
}

QTime TimeSettingState::time(qint64 hour, qint64 minute)
{
    // The unset hour -1 fails here and gives an invalid QTime, which the picker methods take as no
    // time set.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return QTime();
    }
    return QTime(int(hour), int(minute));
}

TodoNoticeType TimeSettingState::noticeType() const
{
    // The all-day flag counts only in period mode; outside it a task with a start time is still
    // read by that time.
    if (m_startHour == -1 || (m_isPeriod && m_isAllDay)) {
        return TodoNoticeType::date;
    }
    return TodoNoticeType::dateTime;
}

QString TimeSettingState::timeRowText() const
{
    return m_startHour == -1 ? QStringLiteral("无") : MyTimeUtil::timeHHMM(m_startHour, m_startMinute);
}

QString TimeSettingState::noticeRowText() const
{
    // The comparison needs the exact text "[]". It holds because the constructor re-encodes the
    // stored list without blanks and the setters write that same form.
    return m_noticeList == QStringLiteral("[]") ? QStringLiteral("无")
                                                : ReminderValue::noticeList2Str(m_noticeList, noticeType());
}

QString TimeSettingState::repeatRowText() const
{
    return RepeatSummary::text(m_repeat);
}

QString TimeSettingState::startCellTime() const
{
    if (m_isAllDay) {
        return QStringLiteral("开始");
    }
    return m_startHour == -1 ? QStringLiteral("未设置") : MyTimeUtil::timeHHMM(m_startHour, m_startMinute);
}

QString TimeSettingState::endCellDate() const
{
    // An unset end differs from the always valid start, so it goes on to `dateText` and shows 未设置.
    return m_end == m_start ? QStringLiteral("当天") : dateText(m_end);
}

QString TimeSettingState::endCellTime() const
{
    if (m_isAllDay) {
        return QStringLiteral("结束");
    }
    return m_endHour == -1 ? QStringLiteral("未设置") : MyTimeUtil::timeHHMM(m_endHour, m_endMinute);
}

QString TimeSettingState::dateText(const QDate &date) const
{
    if (!date.isValid()) {
        return QStringLiteral("未设置");
    }
    const QString day = QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
    return date.year() == m_today.year() ? day : QStringLiteral("%1年").arg(date.year()) + day;
}

QTime TimeSettingState::startPickerTime(const QDateTime &now) const
{
    const QTime set = startTime();
    // At 14:20 an unset time opens the picker at 15:00, and at 23:30 it wraps to 00:00, unlike
    // `nextHourWithinDay`, which stops at 23.
    return set.isValid() ? set : QTime(now.addSecs(3600).time().hour(), 0);
}

QTime TimeSettingState::endPickerTime(const QDateTime &now) const
{
    const QTime set = endTime();
    return set.isValid() ? set : QTime(now.addSecs(3600).time().hour(), 0);
}

void TimeSettingState::setNoticeList(const QString &json)
{
    // Changes after construction go through here so that the unsaved flag is set with them. The
    // constructor assigns the list directly, so opening the sheet doesn't count as a change.
    // Nothing in the class resets the flag.
    m_noticeList = json;
    m_unsavedReminder = true;
}

void TimeSettingState::quickDate(const QDate &date)
{
    m_start = date;
    m_startHour = -1;
    m_startMinute = -1;
    // Without a start time the reminder numbers change their reading: 300000 was 5 minutes before
    // the start and would become 00:05 on the day. The old list is therefore dropped.
    setNoticeList(QStringLiteral("[]"));
}

void TimeSettingState::tonight(const QDate &today, bool remindAtStart)
{
    m_start = today;
    m_startHour = 19;
    m_startMinute = 0;
    setNoticeList(remindAtStart ? QStringLiteral("[0]") : QStringLiteral("[]"));
}

void TimeSettingState::pickDate(const QDate &date)
{
    m_start = date;
}

void TimeSettingState::pickTime(const QTime &time, bool remindAtStart)
{
    // This test must run before the hour is assigned below, since afterwards the time no longer
    // looks unset. Changing a time that is already set leaves the reminders alone.
    if (m_startHour == -1 && remindAtStart) {
        setNoticeList(QStringLiteral("[0]"));
    }
    m_startHour = time.hour();
    m_startMinute = time.minute();
}

void TimeSettingState::clearTime()
{
    m_startHour = -1;
    m_startMinute = -1;
    setNoticeList(QStringLiteral("[]"));
}

void TimeSettingState::setPeriodMode(bool period, const QDateTime &now)
{
    m_isPeriod = period;
    // Leaving period mode keeps the end date and times, so switching back finds them again.
    if (!period) {
        return;
    }
    if (!m_end.isValid()) {
        m_end = m_start;
    }
    // The start is filled before the end because the default end is derived from it. At 14:20 the
    // unset times become 15:00 to 16:00; at 22:10 they become 23:00 to 23:59.
    if (m_startHour == -1) {
        m_startHour = nextHourWithinDay(now.time().hour());
        m_startMinute = 0;
    }
    const auto endAfterStart = [this] {
        if (m_startHour == 23) {
            m_endHour = 23;
            m_endMinute = 59;
        } else {
            m_endHour = m_startHour + 1;
            m_endMinute = 0;
        }
    };
    if (m_endHour == -1) {
        endAfterStart();
    }
    // On a one-day period an end at or before the start is replaced: 10:00 to 09:00 becomes 10:00
    // to 11:00. Across several days the end may have the earlier clock time, so the times are not
    // compared.
    if (m_start == m_end && minutesOf(m_endHour, m_endMinute) <= minutesOf(m_startHour, m_startMinute)) {
        endAfterStart();
    } else if (m_start > m_end) {
        m_end = m_start;
    }
}

void TimeSettingState::setAllDay(bool allDay)
{
    m_isAllDay = allDay;
    // In a period this switch changes what `noticeType` returns, so the old reminder numbers would
    // be read differently. The start and end times themselves are kept for switching back.
    setNoticeList(QStringLiteral("[]"));
}

void TimeSettingState::pickRange(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end.isValid() ? end : start;
}

void TimeSettingState::pickStartTime(const QTime &time)
{
    m_startHour = time.hour();
    m_startMinute = time.minute();
    // A start that reaches the end on the same day pushes the end on instead of being refused.
    // With an end of 10:00, picking 10:30 moves the end to 11:00; any start in hour 23 that
    // reaches the end gives 23:59.
    if (m_start == m_end && m_endHour != -1
        && minutesOf(m_startHour, m_startMinute) >= minutesOf(m_endHour, m_endMinute)) {
        m_endHour = m_startHour == 23 ? 23 : m_startHour + 1;
        m_endMinute = m_startHour == 23 ? 59 : 0;
    }
}

bool TimeSettingState::pickEndTime(const QTime &time)
{
    // Here the pick is refused rather than adjusted, and equal times count as not after the start.
    // With no start time or with different dates, any end time is taken.
    if (m_start == m_end && m_startHour != -1
        && minutesOf(m_startHour, m_startMinute) >= minutesOf(time.hour(), time.minute())) {
        return false;
    }
    m_endHour = time.hour();
    m_endMinute = time.minute();
    return true;
}

void TimeSettingState::setNotices(const QList<qint64> &values)
{
    setNoticeList(ReminderValue::encode(values));
}

void TimeSettingState::clearNotices()
{
    setNoticeList(QStringLiteral("[]"));
}

void TimeSettingState::setRepeat(const TodoRepeatDto &rule)
{
    // Taken as it is, even a weekly rule without a weekday; the check for that waits until
    // `result`.
    m_repeat = rule;
}

void TimeSettingState::clearRepeat()
{
    // Only the mode is reset, so the chosen days, dates and period are still there when a mode is
    // picked again.
    m_repeat.repeatMode = 0;
}

Todo TimeSettingState::result() const
{
    // Starting from the original task keeps the fields that the sheet does not edit.
    Todo t = m_todo;
    // The sheet always holds a date (today for an undated task), so confirming it dates the task.
    t.dateYear = m_start.year();
    t.dateMonth = m_start.month();
    t.dateDay = m_start.day();
    t.timeHour = m_startHour;
    t.timeMinute = m_startMinute;
    // An unset end is written as 0 in all three parts, the form that `settingDateOf` reads back as
    // no date.
    t.dateYear2 = m_end.isValid() ? m_end.year() : 0;
    t.dateMonth2 = m_end.isValid() ? m_end.month() : 0;
    t.dateDay2 = m_end.isValid() ? m_end.day() : 0;
    t.timeHour2 = m_endHour;
    t.timeMinute2 = m_endMinute;
    t.todoNoticeList = m_noticeList;
    t.isAllDay = m_isAllDay ? 1 : 0;
    t.isPeriod = m_isPeriod ? 1 : 0;
    t.powerfulNotice = m_powerfulNotice;
    // The repeat fields as the sheet holds them, the defaulted day lists included, also when the
    // task does not repeat. A weekly or monthly rule left without a day would repeat on no day;
    // it is saved as none.
    return RepeatRuleEditor::forSaving(m_repeat).applyTo(t);
}

Todo TimeSettingState::withSchedule(const Todo &target, const Todo &from)
{
    Todo t = target;
// The field list expands to one assignment per name, so a field added to the list above is copied
// here without further change.
#define TARNWICK_COPY_SCHEDULE(name) t.name = from.name;
    TARNWICK_SCHEDULE_FIELDS(TARNWICK_COPY_SCHEDULE)
#undef TARNWICK_COPY_SCHEDULE
    return t;
}

Todo TimeSettingState::cleared(const Todo &todo)
{
    Todo t = todo;
    t.todoNoticeList = t.selectedWeeks = t.selectedMonths = QStringLiteral("[]");
    t.dateYear = t.dateMonth = t.dateDay = t.dateYear2 = t.dateMonth2 = t.dateDay2 = 0;
    // Unset times are -1 because 0 is a real hour and minute: midnight would otherwise look like a
    // chosen time.
    t.timeHour = t.timeMinute = t.timeHour2 = t.timeMinute2 = -1;
    t.repeatMode = t.lunarMode = t.endMode = t.festivalMode = t.workMode = 0;
    // 2 is the smallest count that `RepeatRuleEditor::countTexts` offers, so a cleared task starts
    // on its first entry; the period of 1 below does the same for `periodTexts`.
    t.endCount = 2;
    t.endDateYear = t.endDateMonth = t.endDateDay = 0;
    t.selectedYearsMonth = t.selectedYearsDay = t.selectedYearsMonthLunar = t.selectedYearsDayLunar = 0;
    t.isAllDay = t.isPeriod = t.isJumpWeekends = t.timeZoneMode = 0;
    t.repeatPeriod = 1;
    t.timeZone = 8;
    return t;
}

} // namespace tarnwick
