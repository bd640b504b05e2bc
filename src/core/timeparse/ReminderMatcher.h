#pragma once

#include "core/timeparse/ReminderMatch.h"
#include "core/timeparse/UsedPositions.h"

#include <QStringView>

#include <optional>

namespace tarnwick {

// Finds the one reminder phrase of the compact title: an advance ("提前10分钟提醒我",
// "提前两小时提醒", "提前半小时提醒") or a plain "提醒我" / "提醒".
class ReminderMatcher
{
public:
    static std::optional<ReminderMatch> scan(const CompactText &compact, UsedPositions &used);

    // "天" stays, "小时"/"时" become "小时", "分钟"/"分" become "分钟".
    static QString normalizeUnit(QStringView unit);
    // Milliseconds of one normalised unit; 0 for anything else.
    static qint64 unitMilliseconds(QStringView unit);
    // Chinese amount numerals "零" to "二十四" and "两十"; nothing else.
    static std::optional<qint64> chineseToNumber(QStringView text);

private:
    static std::optional<ReminderMatch> scanAdvanceReminder(const CompactText &compact, UsedPositions &used);
};

} // namespace tarnwick
