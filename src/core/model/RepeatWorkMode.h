#pragma once

#include "core/model/StoredEnum.h"

namespace tarnwick {

// How a repeat treats statutory adjusted working days (`Todo::workMode`): not at all, included, skipped.
// Stored by position: the stored number of a value is its index in declaration order.
enum class RepeatWorkMode : qint64 { none = 0, repeat = 1, noRepeat = 2 };

template <> struct EnumInfo<RepeatWorkMode>
{
    static constexpr QLatin1StringView typeName{"RepeatWorkMode"};
    static constexpr std::array<EnumEntry<RepeatWorkMode>, 3> entries{{
        {RepeatWorkMode::none, QLatin1StringView("none"), u"不处理"},
        {RepeatWorkMode::repeat, QLatin1StringView("repeat"), u"包含"},
        {RepeatWorkMode::noRepeat, QLatin1StringView("noRepeat"), u"跳过"},
    }};
};

} // namespace tarnwick
