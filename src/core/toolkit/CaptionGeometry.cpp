/*
 * Works out by plain rectangle arithmetic how bars and panels give way to the caption area; an
 * empty caption rectangle switches both rules off.
 */
#include "core/toolkit/CaptionGeometry.h"

#include <algorithm>

namespace tarnwick {

int CaptionGeometry::barRoom(const QRect &bar, const QRect &caption)
{
    if (caption.isEmpty() || bar.isEmpty()) {
        return 0;
    }
    const bool sharesRows = bar.top() <= caption.bottom() && bar.bottom() >= caption.top();
    const bool reaches = bar.right() >= caption.left() && bar.left() <= caption.right();
    if (!sharesRows || !reaches) {
        return 0;
    }
    // QRect's right edge is inclusive, hence the + 1: a bar ending at 999 and an area starting at
    // 860 give 140.
    return std::min(bar.width(), bar.right() - caption.left() + 1);
}

QRect CaptionGeometry::keepOut(const QRect &panel, const QSize &window, const QRect &caption)
{
    if (caption.isEmpty() || panel.isEmpty() || !panel.intersects(caption)) {
        return panel;
    }
    if (panel.contains(QRect(QPoint(0, 0), window))) {
        return panel;
    }
    const int top = caption.bottom() + 1 + kPanelGap;
    const int needed = top - panel.top();
    const int roomBelow = std::max(0, window.height() - kPanelGap - (panel.bottom() + 1));
    const int moved = std::min(needed, roomBelow);
    QRect placed = panel.translated(0, moved);
    // setTop leaves the bottom edge alone, so the panel shrinks by what the move could not cover:
    // needing 28 with 12 free below, it moves 12 and loses 16 in height.
    placed.setTop(top);
    return placed;
}

} // namespace tarnwick
