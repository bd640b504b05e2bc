#pragma once

#include "core/model/Todo.h"

#include <QDate>

namespace tarnwick {

// How the schedule presets the pending task entry when the user adds a task on a day.
class ScheduleEntryPreset
{
public:
    // A copy of the pending entry on `date`, its time of day kept. A period's end date moves by
    // as many days as the start, so the period keeps its length and never ends before it starts.
    static Todo onDate(const Todo &pending, const QDate &date);
};

} // namespace tarnwick
