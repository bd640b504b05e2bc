#pragma once

#include "core/calendar/ChineseHolidayData.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tarnwick {

// Downloads the statutory-holiday calendar. The server API layer installs the real one at start
// (GET "/console/getChineseHoliday/v1" through the signed client); tests install a fake.
class HolidayFetcher
{
public:
    // The reply envelope as the holiday refresh needs it: the reply code (200 success, 404 no
    // network, -1 transport failure, else the server's or the HTTP code) and, on success, the data.
    struct Reply
    {
        int code = -1;
        QString message;
        std::optional<ChineseHolidayData> data;
    };

    // Reply codes with which the server rejects the signed-in user's credentials.
    static constexpr int kTokenInvalid = 20002;
    static constexpr int kTokenExpired = 20003;

    virtual ~HolidayFetcher() = default;
    // Never throws for transport errors: they come back as a reply code.
    virtual QCoro::Task<Reply> fetchChineseHoliday() = 0;

    // The fetcher in use, or nullptr while none is installed (nothing is downloaded then).
    static HolidayFetcher *installed();
    // Installs `fetcher` (not owned); nullptr removes it.
    static void install(HolidayFetcher *fetcher);
};

} // namespace tarnwick
