#pragma once

#include "core/lists/QuadrantTaskSortMode.h"
#include "core/model/TodoWithCategory.h"

#include <QDate>

#include <optional>

namespace tarnwick {

// The four-quadrant rule: 1 important and urgent, 2 important and not urgent, 3 urgent and not
// important, 4 neither; any other number holds nothing. Only the start date counts.
class QuadrantRule
{
public:
    static bool matchesQuadrant(
        const Todo &task, const QList<qint64> &importantLevels, int quadrant, QDate today, qint64 urgentDays);
    // False for an empty list.
    static bool isImportant(const Todo &task, const QList<qint64> &importantLevels);
    // Dated no later than `urgentDays` calendar days after today (at least 1 day); overdue tasks
    // are urgent, undated ones never.
    static bool isUrgent(const Todo &task, QDate today, qint64 urgentDays);
    // The task's date; none when year, month or day is 0.
    static std::optional<QDate> tryGetTaskDate(const Todo &task);
    // A sorted copy.
    static QList<TodoWithCategory> sortQuadrantTasks(QuadrantTaskSortMode mode, QList<TodoWithCategory> rows);
    static bool compareByTimeRule(const Todo &a, const Todo &b);
};

} // namespace tarnwick
