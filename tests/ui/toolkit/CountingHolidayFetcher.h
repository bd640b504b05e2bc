#pragma once

#include "core/calendar/HolidayFetcher.h"

namespace tarnwick::test {

// Answers every download of the holiday calendar with `reply` and counts the downloads.
class CountingHolidayFetcher : public HolidayFetcher
{
public:
    int calls = 0;
    Reply reply;
    QCoro::Task<Reply> fetchChineseHoliday() override
    {
        ++calls;
        co_return reply;
    }
};

} // namespace tarnwick::test
