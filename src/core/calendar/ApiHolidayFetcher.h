#pragma once

#include "core/calendar/HolidayFetcher.h"

namespace tarnwick {

// Downloads the holiday calendar through the signed API client
// (GET "/console/getChineseHoliday/v1").
class ApiHolidayFetcher final : public HolidayFetcher
{
public:
    QCoro::Task<Reply> fetchChineseHoliday() override;
};

} // namespace tarnwick
