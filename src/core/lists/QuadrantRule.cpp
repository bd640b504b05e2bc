/*
 * Decides which quadrant a task belongs to and orders the tasks inside one. Matching combines two
 * independent tests, the level's presence in the configured list and the start date's distance
 * from today, so a task fits exactly one of the quadrants 1 to 4. Sorting works on the rows alone
 * and needs neither test.
 */
#include "core/lists/QuadrantRule.h"

#include "core/lists/PinyinCache.h"

#include <algorithm>

namespace tarnwick {

bool QuadrantRule::isImportant(const Todo &task, const QList<qint64> &importantLevels)
{
    return importantLevels.contains(task.importantLevel);
}

std::optional<QDate> QuadrantRule::tryGetTaskDate(const Todo &task)
{
    if (task.dateYear == 0 || task.dateMonth == 0 || task.dateDay == 0) {
        return std::nullopt;
    }
    const QDate d(int(task.dateYear), int(task.dateMonth), int(task.dateDay));
    // Numbers that form no calendar day, such as 30 February, also count as undated.
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

bool QuadrantRule::isUrgent(const Todo &task, QDate today, qint64 urgentDays)
{
    const std::optional<QDate> date = tryGetTaskDate(task);
    if (!date) {
        return false;
    }
    // With today 10 May and 3 days, 13 May is urgent and 14 May is not. A setting of 0 or less
    // acts as 1, so tomorrow still counts.
    return *date <= today.addDays(urgentDays >= 1 ? urgentDays : 1);
}

bool QuadrantRule::matchesQuadrant(
    const Todo &task, const QList<qint64> &importantLevels, int quadrant, QDate today, qint64 urgentDays)
{
    const bool important = isImportant(task, importantLevels);
    const bool urgent = isUrgent(task, today, urgentDays);
    switch (quadrant) {
    case 1:
        return important && urgent;
    case 2:
        return important && !urgent;
    case 3:
        return !important && urgent;
    case 4:
        return !important && !urgent;
    default:
        return false;
    }
}

bool QuadrantRule::compareByTimeRule(const Todo &a, const Todo &b)
{
    // Packs the date into one comparable number, 5 March 2024 becoming 20240305. Undated tasks get
    // 99991231 and so sort behind the dated ones.
    const auto key = [](const Todo &t) {
        return t.dateYear >= 1 && t.dateMonth >= 1 && t.dateDay >= 1
            ? t.dateYear * 10000 + t.dateMonth * 100 + t.dateDay
            : qint64(99991231);
    };
    if (key(a) != key(b)) {
        return key(a) < key(b);
    }
    // Hour 0 is a real time, so midnight counts as timed; a negative hour or minute means no time.
    const bool ta = a.timeHour >= 0 && a.timeMinute >= 0;
    const bool tb = b.timeHour >= 0 && b.timeMinute >= 0;
    // On the same day, tasks with a time come before those without.
    if (ta != tb) {
        return ta;
    }
    if (ta) {
        const qint64 ma = a.timeHour * 60 + a.timeMinute;
        const qint64 mb = b.timeHour * 60 + b.timeMinute;
        if (ma != mb) {
            return ma < mb;
        }
    }
    // Still tied, so the newer task goes first, and then the higher id, with a missing id taken as
    // 0.
    if (a.generateTime != b.generateTime) {
        return a.generateTime > b.generateTime;
    }
    return a.id.value_or(0) > b.id.value_or(0);
}

QList<TodoWithCategory> QuadrantRule::sortQuadrantTasks(QuadrantTaskSortMode mode, QList<TodoWithCategory> rows)
{
    using Row = TodoWithCategory;
    switch (mode) {
    case QuadrantTaskSortMode::createTimeDesc:
        std::sort(rows.begin(), rows.end(),
            [](const Row &a, const Row &b) { return a.todo.generateTime > b.todo.generateTime; });
        break;
    case QuadrantTaskSortMode::createTimeAsc:
        std::sort(rows.begin(), rows.end(),
            [](const Row &a, const Row &b) { return a.todo.generateTime < b.todo.generateTime; });
        break;
    case QuadrantTaskSortMode::titleAz: {
        // Captured by reference because std::sort may copy its comparator; the copies then share
        // one cache instead of converting titles again.
        PinyinCache pinyin;
        std::sort(rows.begin(), rows.end(), [&pinyin](const Row &ra, const Row &rb) {
            const Todo &a = ra.todo;
            const Todo &b = rb.todo;
            if (const int c = pinyin.compareHashLast(a, b); c != 0) {
                return c < 0;
            }
            if (a.generateTime != b.generateTime) {
                return a.generateTime > b.generateTime;
            }
            return a.id.value_or(0) > b.id.value_or(0);
        });
        break;
    }
    case QuadrantTaskSortMode::time:
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return compareByTimeRule(a.todo, b.todo); });
        break;
    }
    return rows;
}

} // namespace tarnwick
