#pragma once

#include "core/model/Record.h"

namespace tarnwick {

// The filter of a tag list query: the account's tags whose `syncState` is one of `syncStateList`
// (empty: any). A plain holder: no equality or text form of its own.
struct TagQueryDTO
{
    Required<qint64> userId;
    QList<qint64> syncStateList = {};
};

} // namespace tarnwick
