#pragma once

#include "core/entry/TodoNoticeType.h"
#include "core/model/Todo.h"
#include "core/model/TodoRepeatDto.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace tarnwick {

// The working copy of the time setting sheet: the date, time or period, reminders and repeat rule
// of one task, what each control of the sheet does to them, and the task handed back on confirm.
// Widget-free, so every rule is tested without a window.
//
// The sheet always holds a date (today for an undated task), so confirming it dates the task;
// the weekday, month-day and yearly defaults that the repeat editor starts from are written back
// with the rest, also for a task that does not repeat.
class TimeSettingState
{
public:
    TimeSettingState(const Todo &todo, const QDateTime &now);

    // --- what the sheet shows ---
    bool isPeriod() const { return m_isPeriod; }
    bool isAllDay() const { return m_isAllDay; }
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    // The start and end times; invalid when unset.
    QTime startTime() const { return time(m_startHour, m_startMinute); }
    QTime endTime() const { return time(m_endHour, m_endMinute); }
    QString noticeList() const { return m_noticeList; }
    bool hasUnsavedReminder() const { return m_unsavedReminder; }
    bool powerfulNotice() const { return m_powerfulNotice != 0; }
    TodoRepeatDto repeat() const { return m_repeat; }
    TodoNoticeType noticeType() const;

    // "无" or 09:30.
    QString timeRowText() const;
    // "无" or the reminder summary.
    QString noticeRowText() const;
    QString repeatRowText() const;
    // The cells of the period mode: the date, and 开始/结束, 未设置 or the time.
    QString startCellDate() const { return dateText(m_start); }
    QString startCellTime() const;
    QString endCellDate() const;
    QString endCellTime() const;
    // 3月9日, or 2026年3月9日 outside the current year.
    QString dateText(const QDate &date) const;

    // Where the time picker opens: the time set, else the hour after now at minute 0.
    QTime startPickerTime(const QDateTime &now) const;
    QTime endPickerTime(const QDateTime &now) const;

    // --- what the controls do ---
    // 今天, 明天, 本周六, 下周一: that date, no time, no reminder.
    void quickDate(const QDate &date);
    // 今晚: today at 19:00, reminded at the start when the reminder notice was answered.
    void tonight(const QDate &today, bool remindAtStart);
    // A day tapped on the calendar in date mode.
    void pickDate(const QDate &date);
    // A time picked in date mode; the first time of an untimed task reminds at the start when
    // `remindAtStart`.
    void pickTime(const QTime &time, bool remindAtStart);
    void clearTime();
    // The 日期 / 时段 toggle; switching to 时段 fills an unset end and unset times with defaults
    // that stay within the day.
    void setPeriodMode(bool period, const QDateTime &now);
    void setAllDay(bool allDay);
    // The range of the period calendar (the end equals the start after the first tap).
    void pickRange(const QDate &start, const QDate &end);
    void pickStartTime(const QTime &time);
    // False (nothing changed) when the end would not be after the start on a one-day period.
    bool pickEndTime(const QTime &time);
    void setNotices(const QList<qint64> &values);
    void clearNotices();
    void setRepeat(const TodoRepeatDto &rule);
    void clearRepeat();

    // The task to hand back on confirm: the original with the working values.
    Todo result() const;

    // `target` with the date, time, period, reminder and repeat fields of `from`; all else kept.
    static Todo withSchedule(const Todo &target, const Todo &from);
    // `todo` without date, time, period, reminders and repeat rule; all else kept.
    static Todo cleared(const Todo &todo);

private:
    static QTime time(qint64 hour, qint64 minute);
    void setNoticeList(const QString &json);

    Todo m_todo;
    QDate m_today;
    bool m_isAllDay;
    bool m_isPeriod;
    QDate m_start;
    QDate m_end;
    qint64 m_startHour, m_startMinute, m_endHour, m_endMinute;
    QString m_noticeList;
    bool m_unsavedReminder = false;
    qint64 m_powerfulNotice;
    TodoRepeatDto m_repeat;
};

} // namespace tarnwick
