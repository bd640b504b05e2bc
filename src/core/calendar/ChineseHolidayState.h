#pragma once

#include <QSet>

namespace tarnwick {

// The statutory holidays and the adjusted working days (weekend days declared working days),
// each day as year * 10000 + month * 100 + day.
struct ChineseHolidayState
{
    QSet<int> holidays;
    QSet<int> workdays;

    bool operator==(const ChineseHolidayState &) const = default;
};

} // namespace tarnwick
