/*
 * Holds the ready-made repeating tasks and turns a chosen one into a dated task. offered() builds
 * the shared list once; taskFor() takes an entry's repeat rule, lets FestivalUtil search for the
 * next date from a suitable starting day, and then adds title, date and time.
 */
#include "core/me/TodoSelect.h"

#include "core/base/LogUtil.h"
#include "core/calendar/FestivalUtil.h"

namespace tarnwick {

const QList<TodoSelect> &TodoSelect::offered()
{
    struct Entry
    {
        const char16_t *title;
        const char16_t *description;
        int hour;
        int minute;
        qint64 repeatMode;
        const char *weeks;
        const char *months;
    };
    static const QList<TodoSelect> list = [] {
        // The card text is written by hand and must agree with the hour, minute and rule beside
        // it. Mode 1 goes with the daily entries, 2 with the weekly and 3 with the monthly ones.
        // Changing a title or rule also stops WelcomeSamples::isSampleTaskOf from matching tasks
        // created earlier.
        const Entry entries[] = { { u"晨读", u"每天 7:00", 7, 0, 1, "[]", "[]" },
            { u"运动", u"每天 16:30", 16, 30, 1, "[]", "[]" },
            { u"下班打卡", u"每天 17:00", 17, 0, 1, "[]", "[]" },
            { u"背单词", u"每天 20:00", 20, 0, 1, "[]", "[]" },
            { u"周计划", u"每周一 9:00", 9, 0, 2, "[1]", "[]" },
            { u"周总结", u"每周五 16:00", 16, 0, 2, "[5]", "[]" },
            { u"月计划", u"每月1日 9:00", 9, 0, 3, "[]", "[1]" },
            { u"月总结", u"每月最后一天 10:00", 10, 0, 3, "[]", "[32]" } };
        QList<TodoSelect> out;
        for (const Entry &e : entries) {
            TodoSelect t;
            t.todo.title = QString::fromUtf16(e.title);
            t.todo.repeatMode = e.repeatMode;
            t.todo.selectedWeeks = QString::fromLatin1(e.weeks);
            t.todo.selectedMonths = QString::fromLatin1(e.months);
            t.description = QString::fromUtf16(e.description);
            t.hour = e.hour;
            t.minute = e.minute;
            out.append(t);
        }
        return out;
    }();
    return list;
}

std::optional<Todo> TodoSelect::taskFor(const TodoSelect &entry, const QDateTime &now)
{
    // While today's time has not passed, today itself is the next occurrence: searching from
    // yesterday finds it.
    const QTime time = now.time();
    // Seconds are ignored, so 7:00:59 still counts as 7:00. For a 7:00 entry on the 10th, the
    // search starts from the 9th at 6:30 but from the 10th at 7:01.
    const bool notPassed
        = time.hour() < entry.hour || (time.hour() == entry.hour && time.minute() <= entry.minute);
    const QDateTime base = notPassed ? now.addSecs(-24 * 3600) : now;
    Todo rule;
    rule.dateYear = base.date().year();
    rule.dateMonth = base.date().month();
    rule.dateDay = base.date().day();
    rule.repeatMode = entry.todo.repeatMode;
    rule.selectedWeeks = entry.todo.selectedWeeks;
    rule.selectedMonths = entry.todo.selectedMonths;
    std::optional<QDate> next;
    try {
        next = FestivalUtil::getNextRepeatDate(rule, base.date(), true);
    } catch (const std::exception &e) {
        // A rule that cannot be evaluated is logged and gives no task, so the caller can go on
        // with its other entries.
        LogUtil::e(QStringLiteral("示例待办的重复规则无效: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    if (!next) {
        return std::nullopt;
    }
    // The copy brings the repeat fields along; its date is still the search's starting day and has
    // to be replaced by the one found.
    Todo task = rule;
    task.title = entry.todo.title;
    task.dateYear = next->year();
    task.dateMonth = next->month();
    task.dateDay = next->day();
    task.timeHour = entry.hour;
    task.timeMinute = entry.minute;
    return task;
}

} // namespace tarnwick
