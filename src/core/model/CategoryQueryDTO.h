#pragma once

#include "core/model/Record.h"

#include <QStringList>

namespace tarnwick {

// The filter of a category list query: every list is a set of accepted values for its column and
// an empty list sets no condition; `userId` has no default and must be given. A parent list
// holding only the empty text selects root categories. `sortByTopTrend` orders by `topTrend`
// ascending instead of `trend` ascending.
//
// Fields in declaration order: kind, name, default.
#define TARNWICK_CATEGORY_QUERY_DTO_FIELDS(F)       \
    F(Required<qint64>, userId)                     \
    F(QStringList,      parentIndexIdList, {})      \
    F(QList<qint64>,    syncStateList,     {})      \
    F(QList<qint64>,    archiveStateList,  {})      \
    F(QList<qint64>,    topList,           {})      \
    F(bool,             sortByTopTrend,    false)   \
    F(QList<qint64>,    isSampleList,      {})

struct CategoryQueryDTO
{
    TARNWICK_CATEGORY_QUERY_DTO_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(CategoryQueryDTO, TARNWICK_CATEGORY_QUERY_DTO_FIELDS)
    TARNWICK_RECORD_COPY(CategoryQueryDTO, TARNWICK_CATEGORY_QUERY_DTO_FIELDS)
};

} // namespace tarnwick
