#pragma once

#include "core/model/StoredEnum.h"

namespace tarnwick {

// The sort keys a task query may ask for (CoreDataQueryDTO::orderTypeList). Each carries a number
// besides its position; no value has 2, so from `complete` on the number is the position plus one.
// The query applies the keys asked for in a fixed order of its own, whatever order the list has;
// `sortAsc` has no term of its own and turns `input` to lowest `trend` first.
enum class CoreDataOrderType : qint64 {
    input = 0,
    time = 1,
    complete = 3,
    completeTime = 4,
    deprecated = 5,
    deprecatedTime = 6,
    archivedTime = 7,
    deleteTime = 8,
    importantLevel = 9,
    sortAsc = 10,
};

template <> struct EnumInfo<CoreDataOrderType>
{
    static constexpr QLatin1StringView typeName{"CoreDataOrderType"};
    static constexpr std::array<EnumEntry<CoreDataOrderType>, 10> entries{{
        {CoreDataOrderType::input, QLatin1StringView("input")},
        {CoreDataOrderType::time, QLatin1StringView("time")},
        {CoreDataOrderType::complete, QLatin1StringView("complete")},
        {CoreDataOrderType::completeTime, QLatin1StringView("completeTime")},
        {CoreDataOrderType::deprecated, QLatin1StringView("deprecated")},
        {CoreDataOrderType::deprecatedTime, QLatin1StringView("deprecatedTime")},
        {CoreDataOrderType::archivedTime, QLatin1StringView("archivedTime")},
        {CoreDataOrderType::deleteTime, QLatin1StringView("deleteTime")},
        {CoreDataOrderType::importantLevel, QLatin1StringView("importantLevel")},
        {CoreDataOrderType::sortAsc, QLatin1StringView("sortAsc")},
    }};
};

} // namespace tarnwick
