#pragma once

#include "core/model/StoredEnum.h"

namespace tarnwick {

// When a repeat series ends (`Todo::endMode`): never, after `endCount` occurrences, on the end date.
// Stored by position: the stored number of a value is its index in declaration order.
enum class RepeatEndMode : qint64 { none = 0, count = 1, date = 2 };

template <> struct EnumInfo<RepeatEndMode>
{
    static constexpr QLatin1StringView typeName{"RepeatEndMode"};
    static constexpr std::array<EnumEntry<RepeatEndMode>, 3> entries{{
        {RepeatEndMode::none, QLatin1StringView("none"), u"永久"},
        {RepeatEndMode::count, QLatin1StringView("count"), u"次数"},
        {RepeatEndMode::date, QLatin1StringView("date"), u"日期"},
    }};
};

} // namespace tarnwick
