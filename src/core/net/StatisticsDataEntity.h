/*
 * Gathers the parts of the statistics reply in one record: two nested figure records, a list of
 * per-item focus times and three plain number lists.
 */
#pragma once

#include "core/model/ReplyRecord.h"
#include "core/net/StatisticsDataDayFocusDict.h"
#include "core/net/StatisticsDataTimeLengthDistributeList.h"
#include "core/net/StatisticsDataTotalFocusDict.h"

namespace tarnwick {

// The data of "/statistics/getStatisticsData/v1".
// clang-format off
#define TARNWICK_STATISTICS_DATA_ENTITY_FIELDS(F)                                   \
    F(StatisticsDataTotalFocusDict,                  totalFocusDict,           {})  \
    F(StatisticsDataDayFocusDict,                    dayFocusDict,             {})  \
    F(QList<StatisticsDataTimeLengthDistributeList>, timeLengthDistributeList, {})  \
    F(QList<qint64>,                                 focusAverageList,         {})  \
    F(QList<qint64>,                                 monthLengthList,          {})  \
    F(QList<qint64>,                                 yearLengthList,           {})
// clang-format on

struct StatisticsDataEntity
{
    // Both macros walk the same field list, so a field is added in one place. The two nested
    // records are held by value and need their full definitions included above.
    TARNWICK_STATISTICS_DATA_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(StatisticsDataEntity, TARNWICK_STATISTICS_DATA_ENTITY_FIELDS)
};

} // namespace tarnwick
