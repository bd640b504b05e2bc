#include "core/tasks/TrendReorder.h"

#include "core/tasks/TrendMath.h"

namespace tarnwick {

TrendReorder::Plan TrendReorder::plan(const QList<qint64> &trends, int gap, qint64 step)
{
    Plan plan;
    if (gap <= 0) {
        plan.newTrend = TrendMath::add(trends.first(), -step);
        return plan;
    }
    if (gap >= trends.size()) {
        plan.newTrend = TrendMath::add(trends.last(), step);
        return plan;
    }
    const qint64 before = trends.at(gap - 1);
    const qint64 after = trends.at(gap);
    // Neighbours this close (or in the wrong order) leave no key between them.
    if (static_cast<__int128>(after) - before < 2 && static_cast<__int128>(before) - after < 2) {
        plan.pushed = pushRun(trends, step, gap - 1, gap);
        plan.newTrend = TrendMath::add(before, step / 2);
    } else {
        plan.newTrend = TrendMath::mean(before, after);
    }
    return plan;
}

QList<int> TrendReorder::pushRun(const QList<qint64> &trends, qint64 step, int previous, int index)
{
    QList<int> pushed;
    // The key the row before `index` ends with: the first predecessor stays, later ones moved.
    qint64 predecessor = trends.at(previous);
    for (int i = index; i < trends.size(); ++i) {
        const qint64 current = trends.at(i);
        if (static_cast<__int128>(current) - predecessor >= 2) {
            break;
        }
        pushed.append(i);
        predecessor = TrendMath::add(current, step);
    }
    return pushed;
}

} // namespace tarnwick
