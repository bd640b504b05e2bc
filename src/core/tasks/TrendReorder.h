#pragma once

#include <QList>

namespace tarnwick {

// Where a row dropped into a manually ordered group goes: a new `trend` between its new
// neighbours, and, when they leave no room, the rows after the drop that must move up by one
// spacing step. Pure; the task service writes the result.
class TrendReorder
{
public:
    struct Plan
    {
        qint64 newTrend = 0;
        // Indices of the rows to write with `trend` + step, in list order.
        QList<int> pushed;
    };

    // `trends`: the group's keys as shown (ascending), the moved row included; `gap`: the drop
    // position counted before the move (0 = before the first row, size = after the last);
    // `step`: the spacing step drawn for this reorder. `trends` must not be empty and `gap` must
    // lie in [0, size].
    static Plan plan(const QList<qint64> &trends, int gap, qint64 step);

    // The rows from `index` on that must move up by `step` so that none ends at or below the
    // row before it: a row moves while it lies less than 2 above its predecessor's key after the
    // push (the predecessor at `previous` keeps its key).
    static QList<int> pushRun(const QList<qint64> &trends, qint64 step, int previous, int index);
};

} // namespace tarnwick
