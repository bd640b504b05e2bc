/*
 * Computes margins and box sizes for dialogs, sheets and the date sheet from the window size,
 * keeping no state between calls. frameBoxSize takes margins such as those frameMargins gives.
 * Sheet heights reuse the page dialog's rule, and wherever a margin is subtracted from the window
 * the rest is floored at 0, so a tiny window cannot yield a negative room.
 */
#include "core/toolkit/DialogGeometry.h"

#include "core/toolkit/DatePickerRule.h"

#include <algorithm>

namespace tarnwick {

namespace {
// The lower bound wins when the value is below it, the upper bound when it is above it.
double clampTo(double value, double lower, double upper)
{
    return value < lower ? lower : (value > upper ? upper : value);
}
} // namespace

double DialogGeometry::horizontalInset(DialogWidth width)
{
    switch (width) {
    case DialogWidth::small:
        return 32;
    case DialogWidth::medium:
        return 24;
    case DialogWidth::large:
        return 16;
    }
    return 16;
}

QMarginsF DialogGeometry::frameMargins(const QSizeF &window, DialogWidth width)
{
    const double inset = horizontalInset(width);
    const double vertical = isCompact(window) ? 8 : 24;
    return QMarginsF(inset, vertical, inset, vertical);
}

QSizeF DialogGeometry::frameBoxSize(const QSizeF &window, const QMarginsF &margins, const QSizeF &wanted,
    const QSizeF &minSize, const QSizeF &maxSize)
{
    const double roomW = std::max(0.0, window.width() - margins.left() - margins.right());
    const double roomH = std::max(0.0, window.height() - margins.top() - margins.bottom());
    // std::clamp is undefined when its upper bound lies below its lower one, so the maximum is
    // raised to the minimum first: contradictory limits resolve to the minimum.
    double w = std::clamp(wanted.width(), minSize.width(), std::max(minSize.width(), maxSize.width()));
    double h = std::clamp(wanted.height(), minSize.height(), std::max(minSize.height(), maxSize.height()));
    // The window's room is applied last and so beats the minimum: a 300 wide window with insets of
    // 32 leaves 236, even for a minimum of 280.
    return QSizeF(std::min(w, roomW), std::min(h, roomH));
}

QSizeF DialogGeometry::pageDialogSize(const QSizeF &window)
{
    const double w = window.width();
    const double h = window.height();
    // A width of 800 gives 0.6 W = 480, raised to 600; a width of 500 lowers the floor to 0.9 W =
    // 450, which is also the ceiling.
    return QSizeF(clampTo(0.6 * w, std::min(0.9 * w, 600.0), 0.9 * w),
        clampTo(0.8 * h, std::min(0.9 * h, 400.0), 0.9 * h));
}

double DialogGeometry::sheetDialogMaxHeight(double windowHeight)
{
    return pageDialogSize(QSizeF(0, windowHeight)).height();
}

QSizeF DialogGeometry::sheetDialogMaxSize(const QSizeF &window, double maxWidth)
{
    const double cap = maxWidth > 0 ? maxWidth : kDefaultMaxWidth;
    const double roomW = std::max(0.0, window.width() - 80);
    const double roomH = std::max(0.0, window.height() - 48);
    // The room only matters in low windows: at a height of 440 the height rule gives 396, but the
    // room is 392.
    return QSizeF(std::min(cap, roomW), std::min(sheetDialogMaxHeight(window.height()), roomH));
}

QSizeF DialogGeometry::risingCalendarSize(const QSizeF &window, double width, double reservedTop)
{
    const double room = std::max(0.0, window.height() - reservedTop);
    const double sheetWidth = std::min(width, window.width());
    // A sheet 600 wide leaves 576, cut to 396; one narrower than the two paddings gets a calendar
    // width of 0.
    const double calendarWidth = std::clamp(sheetWidth - 2 * kCalendarPadding, 0.0, kCalendarMaxWidth);
    const double wanted
        = DatePickerRule::monthViewHeight(calendarWidth, kCalendarMaxDay) + 2 * kCalendarPadding;
    return QSizeF(sheetWidth, std::min(wanted, room));
}

} // namespace tarnwick
