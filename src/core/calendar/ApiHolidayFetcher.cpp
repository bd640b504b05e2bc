/*
 * Requests the holiday calendar through DioManager and repackages the reply's code, message and
 * data unchanged as a HolidayFetcher reply.
 */
#include "core/calendar/ApiHolidayFetcher.h"

#include "core/net/DioManager.h"

namespace tarnwick {

QCoro::Task<HolidayFetcher::Reply> ApiHolidayFetcher::fetchChineseHoliday()
{
    const BaseEntity<ChineseHolidayData> reply = co_await DioManager::instance().request<ChineseHolidayData>(
        ApiMethod::GET, QStringLiteral("/console/getChineseHoliday/v1"));
    co_return Reply { reply.code, reply.message, reply.data };
}

} // namespace tarnwick
