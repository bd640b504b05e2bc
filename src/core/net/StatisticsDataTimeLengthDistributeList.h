#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// Focus time of one item over the selected range (seconds).
// clang-format off
#define TARNWICK_STATISTICS_DATA_TIME_LENGTH_DISTRIBUTE_LIST_FIELDS(F)  \
    F(QString, title,       {})                                         \
    F(qint64,  focusLength, 0)
// clang-format on

struct StatisticsDataTimeLengthDistributeList
{
    TARNWICK_STATISTICS_DATA_TIME_LENGTH_DISTRIBUTE_LIST_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(
        StatisticsDataTimeLengthDistributeList, TARNWICK_STATISTICS_DATA_TIME_LENGTH_DISTRIBUTE_LIST_FIELDS)
};

} // namespace tarnwick
