/*
 * Expands the reply-record definition macro for one item's focus time.
 */
#include "core/net/StatisticsDataTimeLengthDistributeList.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(StatisticsDataTimeLengthDistributeList)

} // namespace tarnwick
