#pragma once

#include <QtGlobal>

namespace tarnwick {

// The order inside each of the four quadrants, stored by number ("quadrant_order_type").
// No mode has the number 2.
enum class QuadrantTaskSortMode : qint64 {
    createTimeDesc = 0,
    time = 1,
    createTimeAsc = 3,
    titleAz = 4,
};

// 2 and any other number that names no mode read as `time`.
constexpr QuadrantTaskSortMode quadrantTaskSortModeFromValue(qint64 value)
{
    switch (value) {
    case 0:
    case 1:
    case 3:
    case 4:
        return static_cast<QuadrantTaskSortMode>(value);
    default:
        return QuadrantTaskSortMode::time;
    }
}

} // namespace tarnwick
