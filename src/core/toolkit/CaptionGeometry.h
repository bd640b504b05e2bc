#pragma once

#include <QRect>
#include <QSize>

namespace tarnwick {

// The window's caption buttons (minimise, maximise, close) sit in the top right corner above
// everything else, so that the window can always be moved, closed or restored. These rules keep
// other views out of that area, in the window's logical pixels; widgets only apply them.
class CaptionGeometry
{
public:
    // The space a floating panel keeps below the caption area when it has to move.
    static constexpr int kPanelGap = 8;

    // How much of a top bar's right end (the bar's rectangle in window coordinates) lies under
    // the caption area: the width from the area's left edge to the bar's right edge when the bar
    // reaches into the area's rows, 0 when it does not meet the area.
    static int barRoom(const QRect &bar, const QRect &caption);

    // Where a panel floating over the window (a dialog, a sheet, a card) goes so that it does not
    // meet the caption area. A panel that covers the whole window is a page: it stays, and its
    // own top bar keeps its controls out of the area. Any other panel that meets the area moves
    // down below it, by as much as the room under the panel allows (keeping `kPanelGap` to the
    // window's bottom edge), and gives up the rest of the way from its top.
    static QRect keepOut(const QRect &panel, const QSize &window, const QRect &caption);

    // Where a panel that spans the window's width from its bottom edge upwards (a sheet rising
    // from the bottom) may begin at the highest: below the caption area, or at the window's top
    // edge when the window shows no caption buttons. Such a panel is no page, however tall its
    // content: it never reaches under the buttons.
    static int risingPanelTop(const QRect &caption) { return caption.isEmpty() ? 0 : caption.bottom() + 1; }
};

} // namespace tarnwick
