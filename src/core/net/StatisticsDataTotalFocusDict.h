#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// Focus totals of all time (lengths in seconds).
// clang-format off
#define TARNWICK_STATISTICS_DATA_TOTAL_FOCUS_DICT_FIELDS(F)  \
    F(qint64, totalFocusTimes,   0)                          \
    F(qint64, totalFocusLength,  0)                          \
    F(qint64, totalFinishThings, 0)
// clang-format on

struct StatisticsDataTotalFocusDict
{
    TARNWICK_STATISTICS_DATA_TOTAL_FOCUS_DICT_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(StatisticsDataTotalFocusDict, TARNWICK_STATISTICS_DATA_TOTAL_FOCUS_DICT_FIELDS)
};

} // namespace tarnwick
