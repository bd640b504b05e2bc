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
    // The parser runs the two forms apart: the advance form before clock times, so that the
    // unit of "提前1时提醒" is not read as one o'clock, and the plain words, only when there is
    // no advance, after everything else.
    static std::optional<ReminderMatch> scanAdvanceReminder(const CompactText &compact, UsedPositions &used);
    static std::optional<ReminderMatch> scanPlainReminder(const CompactText &compact, UsedPositions &used);

    // "天" stays, "小时"/"时" become "小时", "分钟"/"分" become "分钟".
    static QString normalizeUnit(QStringView unit);
    // Milliseconds of one normalised unit; 0 for anything else.
    static qint64 unitMilliseconds(QStringView unit);
    // Chinese amount numerals from "零" to "九十九" ("两十" is twenty); nothing else.
    static std::optional<qint64> chineseToNumber(QStringView text);
};

} // namespace tarnwick
