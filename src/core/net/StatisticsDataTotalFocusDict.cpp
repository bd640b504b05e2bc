/*
 * Expands the reply-record definition macro for the all-time focus totals.
 */
#include "core/net/StatisticsDataTotalFocusDict.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(StatisticsDataTotalFocusDict)

} // namespace tarnwick
