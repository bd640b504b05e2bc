/*
 * Works backwards from a quadrant number to the task fields that place a task there. The number
 * splits into an important half, which picks a level against the configured list, and an urgent
 * half, which picks today or no date.
 */
#include "core/lists/QuadrantPreset.h"

namespace tarnwick {

int QuadrantPreset::normalizedQuadrant(int quadrant)
{
    return quadrant >= 1 && quadrant <= 4 ? quadrant : 1;
}

bool QuadrantPreset::isImportantQuadrant(int quadrant)
{
    const int q = normalizedQuadrant(quadrant);
    return q == 1 || q == 2;
}

bool QuadrantPreset::isUrgentQuadrant(int quadrant)
{
    const int q = normalizedQuadrant(quadrant);
    return q == 1 || q == 3;
}

int QuadrantPreset::minNonZeroImportantLevel(const QList<qint64> &levels)
{
    qint64 best = 0;
    for (qint64 level : levels) {
        if (level > 0 && (best == 0 || level < best)) {
            best = level;
        }
    }
    return best > 0 ? static_cast<int>(best) : 1;
}

int QuadrantPreset::importantLevelFor(bool important, const QList<qint64> &levels)
{
    if (important) {
        qint64 best = -1;
        for (qint64 level : levels) {
            if (level >= 1 && level <= 2 && (best < 0 || level < best)) {
                best = level;
            }
        }
        if (best > 0) {
            return static_cast<int>(best);
        }
        // Reached when neither 1 nor 2 counts as important: levels 0 and 3 give 0, level 3 alone
        // gives 3, an empty list gives 1.
        return levels.contains(0) ? 0 : minNonZeroImportantLevel(levels);
    }
    // Levels 1 and 2 give 0 here, levels 0 and 1 give 2.
    for (int level = 0; level <= 2; ++level) {
        if (!levels.contains(level)) {
            return level;
        }
    }
    return 0;
}

Todo QuadrantPreset::apply(const Todo &pending, int quadrant, const QList<qint64> &importantLevels, QDate today)
{
    Todo t = pending;
    t.importantLevel = importantLevelFor(isImportantQuadrant(quadrant), importantLevels);
    if (isUrgentQuadrant(quadrant)) {
        t.dateYear = today.year();
        t.dateMonth = today.month();
        t.dateDay = today.day();
    } else {
        // QuadrantRule::tryGetTaskDate reads zeros as undated, which makes the task not urgent.
        t.dateYear = 0;
        t.dateMonth = 0;
        t.dateDay = 0;
    }
    t.parentIndexId.clear();
    return t;
}

} // namespace tarnwick
