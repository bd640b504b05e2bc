#pragma once

#include "core/model/Todo.h"

#include <QDate>
#include <QList>

namespace tarnwick {

// The pending entry of the entry panel preset so that the new task lands in one quadrant.
class QuadrantPreset
{
public:
    // 1 to 4; any other number stands for quadrant 1, as the quadrant page lists quadrant 1 then.
    static int normalizedQuadrant(int quadrant);
    static bool isImportantQuadrant(int quadrant);
    static bool isUrgentQuadrant(int quadrant);

    // The smallest level above 0 in `levels`, 1 when there is none.
    static int minNonZeroImportantLevel(const QList<qint64> &levels);
    // The importance level that puts a task on the wanted side of the important rule: for an
    // important quadrant the smallest important level above 0 (0 when only 0 counts as
    // important); for the others the smallest of 0, 1, 2 that does not count as important.
    // When no level can do it (nothing counts as important, or everything does) the rule cannot
    // be met and the plain choice is kept: minNonZeroImportantLevel, or 0.
    static int importantLevelFor(bool important, const QList<qint64> &levels);

    // A copy of `pending` with only the importance level and the date changed: today when the
    // quadrant is urgent, no date otherwise. The parent is cleared too: a task added to a
    // quadrant is a top-level task (a sub-task left pending would not be listed there).
    static Todo apply(const Todo &pending, int quadrant, const QList<qint64> &importantLevels, QDate today);
};

} // namespace tarnwick
