#pragma once

#include "core/schedule/MyEvent.h"
#include "core/schedule/ScheduleSetting.h"

namespace tarnwick {

// The order of a day's events, and which events a day lists.
class ScheduleEventSortUtil
{
public:
    // A sorted copy: pinned first, open before done (done by completion, latest first), kept
    // before abandoned, importance when asked, then by the mode, then the larger row id.
    static MyEventList sortScheduleEvents(
        const MyEventList &events, bool importantTop, ScheduleEventSortMode mode);
    // The events whose days (start day to end day) include `day`, in list order.
    static MyEventList eventsCovering(const MyEventList &events, const QDate &day);
    // The events that start on `day` (the day page), in list order: the schedule's list is
    // already ordered by the settings.
    static MyEventList eventsStartingOn(const MyEventList &events, const QDate &day);
    // The selected day's list: the events covering it, sorted by the settings.
    static MyEventList selectedDateEvents(
        const MyEventList &events, const QDate &day, const ScheduleSetting &setting);
};

} // namespace tarnwick
