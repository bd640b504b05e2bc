#pragma once

#include "core/model/TodoRepeatDto.h"

#include <QString>

namespace tarnwick {

// The one-line wording of a repeat rule and of its dates, as the time sheet and the repeat
// editor show them.
class RepeatSummary
{
public:
    // 不重复, 每天, 每2周（一、三、日）, 每月（15、末）, 每年八月十五, 艾宾浩斯记忆法 …
    static QString text(const TodoRepeatDto &rule);
    // The yearly date in use: 2月10日, or the lunar 正月初一 when the lunar mode is on;
    // "未选择" when its month is not chosen.
    static QString yearlyDate(const TodoRepeatDto &rule);
    // The last date of an ending rule: 2025年3月9日, or "未选择".
    static QString endDate(const TodoRepeatDto &rule);
    // The unit of the period of a mode: 天, 周, 月 or 年 (empty for the other modes).
    static QString periodUnit(qint64 repeatMode);
};

} // namespace tarnwick
