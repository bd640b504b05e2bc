#pragma once

#include "core/model/CoreDataOrderType.h"
#include "core/model/Record.h"

#include <QStringList>

namespace tarnwick {

// The filter and sort keys of a task list query. Every list is a set of accepted values for its
// column and an empty list sets no condition; `userId` has no default and must be given.
// Equality compares lists element by element in order, so filters with the same values in
// another order are not equal (though they select the same rows).
//
// Read by the query: `hasDateList` only as exactly [0] (no date) or [1] (dated), `repeatModeList`
// only as exactly [0] (not repeating) or [1] (repeating); `minDeleteTime` only above 0;
// `isSearch` with an empty `searchText` selects nothing; `orSubWithDate` also lets rows with a date
// through the parent condition; `tagIndexIdList` is applied by the joined query only,
// `inverseParentIndexIdList` and `repeatModeList` by the plain query only.
//
// Fields in declaration order: kind, name, default.
#define TARNWICK_CORE_DATA_QUERY_DTO_FIELDS(F)                 \
    F(Required<qint64>,         userId)                        \
    F(QStringList,              parentIndexIdList,        {})  \
    F(QStringList,              groupIndexIdList,         {})  \
    F(QList<qint64>,            typeList,                 {})  \
    F(QList<qint64>,            archiveStateList,         {})  \
    F(QList<qint64>,            deprecatedStateList,      {})  \
    F(QList<qint64>,            syncStateList,            {})  \
    F(QStringList,              categoryIndexIdList,      {})  \
    F(QStringList,              tagIndexIdList,           {})  \
    F(QList<qint64>,            completeStateList,        {})  \
    F(QList<CoreDataOrderType>, orderTypeList,            {})  \
    F(QList<qint64>,            hasDateList,              {})  \
    F(qint64,                   minDeleteTime,            0)  /* ms */ \
    F(QStringList,              inverseParentIndexIdList, {})  \
    F(QString,                  searchText,               {})  \
    F(bool,                     isSearch,                 false) \
    F(bool,                     orSubWithDate,            false) \
    F(QList<qint64>,            isSampleList,             {})  \
    F(QList<qint64>,            repeatModeList,           {})

struct CoreDataQueryDTO
{
    TARNWICK_CORE_DATA_QUERY_DTO_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(CoreDataQueryDTO, TARNWICK_CORE_DATA_QUERY_DTO_FIELDS)
};

} // namespace tarnwick
