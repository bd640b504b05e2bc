/*
 * Expands the reply-record definition macro for the selected day's focus figures.
 */
#include "core/net/StatisticsDataDayFocusDict.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(StatisticsDataDayFocusDict)

} // namespace tarnwick
