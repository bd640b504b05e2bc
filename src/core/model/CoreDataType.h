#pragma once

#include "core/model/StoredEnum.h"

namespace tarnwick {

// What a task record is (`Todo::type`). The one stored enumeration whose numbers are not the
// positions: lists and search group records by exactly 1, 2 and 3 and leave out anything else.
enum class CoreDataType : qint64 { todo = 1, memo = 2, note = 3 };

template <> struct EnumInfo<CoreDataType>
{
    static constexpr QLatin1StringView typeName{"CoreDataType"};
    static constexpr std::array<EnumEntry<CoreDataType>, 3> entries{{
        {CoreDataType::todo, QLatin1StringView("todo"), u"待办"},
        {CoreDataType::memo, QLatin1StringView("memo"), u"小记"},
        {CoreDataType::note, QLatin1StringView("note"), u"笔记"},
    }};
};

} // namespace tarnwick
