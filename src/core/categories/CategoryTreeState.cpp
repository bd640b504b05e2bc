/*
 * Builds the filter behind the live category lists: archive state 0 and sync states 0, 1 and 100,
 * with parents, pins and order from the caller.
 */
#include "core/categories/CategoryTreeState.h"

namespace tarnwick {

CategoryQueryDTO liveCategoryQuery(
    qint64 userId, QStringList parentIndexIdList, QList<qint64> topList, bool sortByTopTrend)
{
    return CategoryQueryDTO { .userId = userId,
        .parentIndexIdList = std::move(parentIndexIdList),
        .syncStateList = { 0, 1, 100 },
        .archiveStateList = { 0 },
        .topList = std::move(topList),
        .sortByTopTrend = sortByTopTrend };
}

} // namespace tarnwick
