#pragma once

#include "core/model/StoredEnum.h"

namespace tarnwick {

// How a repeat treats statutory holidays (`Todo::festivalMode`): not at all, included, skipped.
// Stored by position: the stored number of a value is its index in declaration order.
enum class RepeatFestivalMode : qint64 { none = 0, repeat = 1, noRepeat = 2 };

template <> struct EnumInfo<RepeatFestivalMode>
{
    static constexpr QLatin1StringView typeName{"RepeatFestivalMode"};
    static constexpr std::array<EnumEntry<RepeatFestivalMode>, 3> entries{{
        {RepeatFestivalMode::none, QLatin1StringView("none"), u"不处理"},
        {RepeatFestivalMode::repeat, QLatin1StringView("repeat"), u"包含"},
        {RepeatFestivalMode::noRepeat, QLatin1StringView("noRepeat"), u"跳过"},
    }};
};

} // namespace tarnwick
