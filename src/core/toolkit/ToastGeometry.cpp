#include "core/toolkit/ToastGeometry.h"

#include <algorithm>

namespace tarnwick {

ToastCorner ToastGeometry::cornerFromSetting(qint64 value)
{
    switch (value) {
    case 0:
        return ToastCorner::topLeft;
    case 2:
        return ToastCorner::bottomLeft;
    case 3:
        return ToastCorner::bottomRight;
    default:
        return ToastCorner::topRight;
    }
}

QString ToastGeometry::stackKey(ToastCorner corner)
{
    switch (corner) {
    case ToastCorner::topLeft:
        return QStringLiteral("topLeft");
    case ToastCorner::topRight:
        return QStringLiteral("topRight");
    case ToastCorner::bottomLeft:
        return QStringLiteral("bottomLeft");
    case ToastCorner::bottomRight:
        return QStringLiteral("bottomRight");
    }
    return QString();
}

double ToastGeometry::cardHeight(double windowHeight, double neededHeight)
{
    const double base = 0.12 * windowHeight;
    return std::max(base, std::min(neededHeight, 0.4 * windowHeight));
}

ToastGeometry::Stack ToastGeometry::layout(
    ToastCorner corner, const QSizeF &window, const QList<double> &heights, const QRectF &keepClear)
{
    Stack stack;
    if (heights.isEmpty()) {
        return stack;
    }
    const double x = isLeft(corner) ? kSideMargin : window.width() - kWidth - kSideMargin;
    if (!isTop(corner)) {
        // A bottom corner does not stack: every card stands on the same bottom edge, so a newer
        // card covers the older ones (each still leaves when its own time is up).
        const double bottom = window.height() - kBottomMargin;
        for (double h : heights) {
            stack.rects << QRectF(x, bottom - h, kWidth, h);
        }
        return stack;
    }
    double top = kTopMargin;
    if (!keepClear.isEmpty() && x < keepClear.right() && x + kWidth > keepClear.left()) {
        top = std::max(top, keepClear.bottom() + kGap);
    }
    const double room = window.height() - top - kBottomMargin;
    // Keep the newest cards that fit, walking back from the newest.
    double used = heights.last();
    int first = static_cast<int>(heights.size()) - 1;
    while (first > 0 && used + kGap + heights[first - 1] <= room) {
        --first;
        used += kGap + heights[first];
    }
    stack.dropOldest = first;
    double edge = top;
    for (int i = first; i < heights.size(); ++i) {
        stack.rects << QRectF(x, edge, kWidth, heights[i]);
        edge += heights[i] + kGap;
    }
    return stack;
}

} // namespace tarnwick
