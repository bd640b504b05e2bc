/*
 * Works out the parent and order key of a dropped category from the rows around the gap, without
 * touching the database. Both planners deal with the open ends first, then try the mean of the two
 * neighbours, and failing that take a key after the upper one and list the rows to push. The
 * caller must write the pushed rows with the same `step` it passed in, or the planned spacing does
 * not hold.
 */
#include "core/categories/CategoryOrdering.h"

#include "core/tasks/TrendMath.h"
#include "core/tasks/TrendReorder.h"

#include <functional>

namespace tarnwick {

namespace {
// A row without category data counts as key 0.
qint64 trendOf(const TreeNode &node)
{
    return node.data ? node.data->category.trend : 0;
}
QString parentOf(const TreeNode &node)
{
    return node.data ? node.data->category.parentIndexId : node.parentId.value_or(QString());
}
// Whole numbers less than 2 apart have none between them: 100 and 101 are too close, 100 and 102
// leave 101. The difference is taken in 128 bits because that of two distant qint64 keys can
// overflow.
bool tooClose(qint64 a, qint64 b)
{
    const __int128 gap = static_cast<__int128>(b) - a;
    return gap < 2 && gap > -2;
}
// The rows `candidates` (indices in order, the first being the fixed row before the gap) that
// move up by `step`, through the one push rule that task ordering uses too.
QList<int> pushedAmong(const QList<int> &candidates, const std::function<qint64(int)> &keyOf, qint64 step)
{
    QList<qint64> keys;
    keys.reserve(candidates.size());
    for (int index : candidates) {
        keys.append(keyOf(index));
    }
    QList<int> pushed;
    if (keys.size() < 2) {
        return pushed;
    }
    // pushRun() answers with positions in `keys`; `candidates` turns them back into row indices.
    // With candidates 1, 2, 5, position 2 means row 5.
    for (int position : TrendReorder::pushRun(keys, step, 0, 1)) {
        pushed.append(candidates.at(position));
    }
    return pushed;
}
} // namespace

// With depths 0, 1, 1, 0 the row after index 0 is 3, after index 1 it is 2, and index 2 gets -1
// because row 3 is shallower.
int CategoryOrdering::getNextSameLevelIndex(int index, const QList<TreeNode> &rows)
{
    if (index < 0 || index >= rows.size()) {
        return -1;
    }
    const int depth = rows.at(index).depth;
    for (int k = index + 1; k < rows.size(); ++k) {
        if (rows.at(k).depth == depth) {
            return k;
        }
        if (rows.at(k).depth < depth) {
            return -1;
        }
    }
    return -1;
}

CategoryOrdering::ReorderPlan CategoryOrdering::planReorder(
    const QList<TreeNode> &rows, int gap, int oldIndex, qint64 step)
{
    ReorderPlan plan;
    if (rows.isEmpty()) {
        return plan;
    }
    if (gap <= 0) {
        plan.trend = TrendMath::add(trendOf(rows.first()), -step);
        return plan;
    }
    const TreeNode &above = rows.at(gap - 1);
    // The size test must come first: below the last row there is no row at `gap` to read. `gap`
    // may be at most rows.size().
    if (gap >= rows.size() || rows.at(gap).depth < above.depth) {
        plan.parentIndexId = parentOf(above);
        plan.trend = TrendMath::add(trendOf(above), step);
        return plan;
    }
    const TreeNode &below = rows.at(gap);
    if (below.depth > above.depth) {
        plan.parentIndexId = parentOf(below);
        plan.trend = TrendMath::add(trendOf(below), -step);
        return plan;
    }
    plan.parentIndexId = parentOf(above);
    if (!tooClose(trendOf(above), trendOf(below))) {
        plan.trend = TrendMath::mean(trendOf(above), trendOf(below));
        return plan;
    }
    plan.trend = TrendMath::add(trendOf(above), 5000);
    // The dragged row leaves its place, so it is no neighbour of anyone.
    QList<int> siblings { gap - 1 };
    for (int k = gap; k != -1; k = getNextSameLevelIndex(k, rows)) {
        if (k != oldIndex) {
            siblings.append(k);
        }
    }
    plan.pushed = pushedAmong(
        siblings, [&rows](int i) { return trendOf(rows.at(i)); }, step);
    return plan;
}

CategoryOrdering::TopPlan CategoryOrdering::planReorderTop(
    const QList<qint64> &topTrends, int gap, int oldIndex, qint64 step)
{
    TopPlan plan;
    if (topTrends.isEmpty()) {
        return plan;
    }
    if (gap <= 0) {
        plan.topTrend = TrendMath::add(topTrends.first(), -step);
        return plan;
    }
    if (gap >= topTrends.size()) {
        plan.topTrend = TrendMath::add(topTrends.last(), step);
        return plan;
    }
    const qint64 before = topTrends.at(gap - 1);
    const qint64 after = topTrends.at(gap);
    if (!tooClose(before, after)) {
        plan.topTrend = TrendMath::mean(before, after);
        return plan;
    }
    // Half a step leaves the dropped row between its neighbours: with keys 10 and 11 and step 1000
    // it gets 510, and the row at 11, once pushed, 1011.
    plan.topTrend = TrendMath::add(before, step / 2);
    QList<int> following { gap - 1 };
    for (int k = gap; k < topTrends.size(); ++k) {
        if (k != oldIndex) {
            following.append(k);
        }
    }
    plan.pushed = pushedAmong(
        following, [&topTrends](int i) { return topTrends.at(i); }, step);
    return plan;
}

} // namespace tarnwick
