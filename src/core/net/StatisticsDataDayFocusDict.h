#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// Focus figures of the selected day (lengths in seconds) with the server's comment lines.
// clang-format off
#define TARNWICK_STATISTICS_DATA_DAY_FOCUS_DICT_FIELDS(F)  \
    F(qint64,  dayFocusTimes,       0)                     \
    F(qint64,  dayFocusLength,      0)                     \
    F(qint64,  dayFinishThings,     0)                     \
    F(QString, strDayFocusTimes,    {})                    \
    F(QString, strDayFocusLength,   {})                    \
    F(QString, strDayFinishThings,  {})                    \
    F(qint64,  dayFocusTimesIcon,   0)                     \
    F(qint64,  dayFocusLengthIcon,  0)                     \
    F(qint64,  dayFinishThingsIcon, 0)
// clang-format on

struct StatisticsDataDayFocusDict
{
    TARNWICK_STATISTICS_DATA_DAY_FOCUS_DICT_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(StatisticsDataDayFocusDict, TARNWICK_STATISTICS_DATA_DAY_FOCUS_DICT_FIELDS)
};

} // namespace tarnwick
