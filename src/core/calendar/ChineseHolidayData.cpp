/*
 * Expands the record definition macro for both holiday reply types.
 */
#include "core/calendar/ChineseHolidayData.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(ChineseHolidayItem)
TARNWICK_REPLY_RECORD_DEFINE(ChineseHolidayData)

} // namespace tarnwick
