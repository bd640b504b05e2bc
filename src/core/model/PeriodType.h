#pragma once

#include "core/model/StoredEnum.h"

namespace tarnwick {

// Whether a task's date is one day or a period to its second date (`Todo::isPeriod`).
// Stored by position: the stored number of a value is its index in declaration order.
enum class PeriodType : qint64 { singleDate = 0, period = 1 };

template <> struct EnumInfo<PeriodType>
{
    static constexpr QLatin1StringView typeName{"PeriodType"};
    static constexpr std::array<EnumEntry<PeriodType>, 2> entries{{
        {PeriodType::singleDate, QLatin1StringView("singleDate"), u"日期"},
        {PeriodType::period, QLatin1StringView("period"), u"时段"},
    }};
};

} // namespace tarnwick
