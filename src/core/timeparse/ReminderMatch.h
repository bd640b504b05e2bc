#pragma once

#include "core/timeparse/MatchResult.h"

#include <optional>

namespace tarnwick {

// A reminder phrase: an advance ("提前10分钟提醒我") with amount and unit, or a plain "提醒我" /
// "提醒" with neither. The composer fills in `advanceMs`.
struct ReminderMatch : MatchResult
{
    qint64 advanceMs = 0;
    std::optional<qint64> amount;
    // "天", "小时" or "分钟"; empty for a plain reminder.
    QString unit;

    bool operator==(const ReminderMatch &) const = default;
};

} // namespace tarnwick
