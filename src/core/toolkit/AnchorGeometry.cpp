/*
 * Computes the size limit and the place of a pop-up card from plain rectangles. The result of
 * availableSpace is the input of maxCardSize, which picks the sides that matter for the chosen
 * position. cardPosition works apart from both and needs the card's final size, since that size
 * decides the corner and the clamping. Nothing is stored between calls.
 */
#include "core/toolkit/AnchorGeometry.h"

#include <algorithm>

namespace tarnwick {

QString AvailableSpace::toString() const
{
    return QStringLiteral("top: %1, bottom: %2, left: %3, right: %4")
        .arg(top)
        .arg(bottom)
        .arg(left)
        .arg(right);
}

AvailableSpace AnchorGeometry::availableSpace(
    const QRectF &anchor, const QSizeF &window, double topInset, double bottomInset)
{
    const double usableHeight = window.height() - topInset - bottomInset;
    return AvailableSpace { anchor.y() - topInset, usableHeight - (anchor.y() + anchor.height()), anchor.x(),
        window.width() - (anchor.x() + anchor.width()) };
}

QSizeF AnchorGeometry::maxCardSize(AnchorPosition position, const AvailableSpace &space, const QSizeF &window,
    double topInset, double bottomInset)
{
    const double usableWidth = window.width();
    const double usableHeight = window.height() - topInset - bottomInset;
    // Both sides start at the full usable window and a case narrows only what its position limits:
    // bottomCenter with 300 below in an 800 by 600 window gives 800 by 300.
    double w = usableWidth;
    double h = usableHeight;
    switch (position) {
    case AnchorPosition::topLeft:
        h = space.top, w = space.left;
        break;
    case AnchorPosition::topCenter:
        h = space.top;
        break;
    case AnchorPosition::topRight:
        h = space.top, w = space.right;
        break;
    case AnchorPosition::bottomLeft:
        h = space.bottom, w = space.left;
        break;
    case AnchorPosition::bottomCenter:
        h = space.bottom;
        break;
    case AnchorPosition::bottomRight:
        h = space.bottom, w = space.right;
        break;
    case AnchorPosition::leftCenter:
        w = space.left;
        break;
    case AnchorPosition::rightCenter:
        w = space.right;
        break;
    }
    // Room is negative when the anchor sticks out of the window on that side; the size then
    // becomes 0.
    return QSizeF(std::max(0.0, w), std::max(0.0, h));
}

QPointF AnchorGeometry::cardPosition(const QRectF &anchor, AnchorPoint target, AnchorPoint follower,
    const QPointF &offset, const QSizeF &card, const QSizeF &window)
{
    const QPointF on(anchor.x() + target.x * anchor.width(), anchor.y() + target.y * anchor.height());
    // An anchor at (100, 50) sized 40 by 20 with target (0.5, 1) gives the point (120, 70); a card
    // 200 wide with follower (0.5, 0) and no offset then starts at (20, 70).
    QPointF topLeft = on + offset - QPointF(follower.x * card.width(), follower.y * card.height());
    // std::clamp needs an upper bound not below the lower one, hence the inner max; a card larger
    // than the window starts at 0.
    topLeft.setX(std::clamp(topLeft.x(), 0.0, std::max(0.0, window.width() - card.width())));
    topLeft.setY(std::clamp(topLeft.y(), 0.0, std::max(0.0, window.height() - card.height())));
    return topLeft;
}

} // namespace tarnwick
