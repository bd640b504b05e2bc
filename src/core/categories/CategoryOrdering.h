#pragma once

#include "core/categories/TreeNode.h"

#include <QList>

namespace tarnwick {

// Where a dragged category goes: pure planning over the rows as shown, written by
// CategoryService. Order keys ascend (smaller first). When two neighbours leave no room for a
// key between them, the rows after the drop move up by one spacing step shared by all of them,
// as far as they lie too close to the row before (so their order never changes), and only
// among the dragged row's new siblings: a push never reaches the children of another parent.
class CategoryOrdering
{
public:
    struct ReorderPlan
    {
        QString parentIndexId;
        qint64 trend = 0;
        // Indices into the flattened rows of the categories to write with trend + step.
        QList<int> pushed;
    };

    // `rows`: the flattened tree (TreeNode::flatten); `gap`: the gap the row at `oldIndex` is
    // dropped into, counted before it is removed (0 above the first row, size below the last);
    // `step`: the spacing step drawn for this move. The caller has already refused a drop below
    // the dragged row or its own sub-tree.
    //   gap 0: a root before the first row (trend first - step);
    //   gap at the end, or the row below is shallower: the last sibling of the row above
    //     (above + step);
    //   the row below at the same depth: between the two (their mean, or above + 5000 with the
    //     rows below pushed when they are less than 2 apart);
    //   the row below deeper (the first child of an expanded row above): its first child
    //     (below - step).
    static ReorderPlan planReorder(const QList<TreeNode> &rows, int gap, int oldIndex, qint64 step);

    // The next row after `index` at the same depth while still under the same parent: scanning
    // past deeper rows, stopping (-1) at a shallower row or the end.
    static int getNextSameLevelIndex(int index, const QList<TreeNode> &rows);

    struct TopPlan
    {
        qint64 topTrend = 0;
        // Indices into the pinned list of the rows to write with topTrend + step.
        QList<int> pushed;
    };
    // The same for the pinned list, whose keys are `topTrends` in display order.
    static TopPlan planReorderTop(const QList<qint64> &topTrends, int gap, int oldIndex, qint64 step);
};

} // namespace tarnwick
