#pragma once

#include <QtGlobal>

namespace tarnwick {

// The order of the task list, stored by number in the list settings ("todo_order_type").
// Positions and numbers agree.
enum class TodoListSortMode : qint64 {
    createTimeDesc = 0,
    time = 1,
    priority = 2,
    createTimeAsc = 3,
    titleAz = 4,
    manual = 5,
};

// Any number that names no mode reads as `time`.
constexpr TodoListSortMode todoListSortModeFromValue(qint64 value)
{
    return value >= 0 && value <= 5 ? static_cast<TodoListSortMode>(value) : TodoListSortMode::time;
}

} // namespace tarnwick
