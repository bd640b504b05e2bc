#pragma once

namespace tarnwick {

// How a task's reminder values read: `date` for a task without a start time (days before, at a
// time of day), `dateTime` for one with a start time (milliseconds before the start).
enum class TodoNoticeType { date, dateTime };

} // namespace tarnwick
