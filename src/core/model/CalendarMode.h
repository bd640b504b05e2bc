#pragma once

#include "core/model/StoredEnum.h"

namespace tarnwick {

// Calendar of a yearly repeat (`Todo::lunarMode`).
// Stored by position: the stored number of a value is its index in declaration order.
enum class CalendarMode : qint64 { solar = 0, lunar = 1 };

template <> struct EnumInfo<CalendarMode>
{
    static constexpr QLatin1StringView typeName{"CalendarMode"};
    static constexpr std::array<EnumEntry<CalendarMode>, 2> entries{{
        {CalendarMode::solar, QLatin1StringView("solar"), u"公历"},
        {CalendarMode::lunar, QLatin1StringView("lunar"), u"农历"},
    }};
};

} // namespace tarnwick
