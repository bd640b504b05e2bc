#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tarnwick {

// On which side of its anchor a pop-up opens; the side decides the room the card may fill.
enum class AnchorPosition {
    topLeft,
    topCenter,
    topRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
    leftCenter,
    rightCenter
};

// A point of a box given by its fractions across and down: (0, 0) top left, (0.5, 1) bottom
// centre, (1, 0.5) centre right.
struct AnchorPoint
{
    double x = 0.5;
    double y = 0.5;
};

// The room between an anchor and the window's edges on each side.
struct AvailableSpace
{
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    QString toString() const;
    bool operator==(const AvailableSpace &) const = default;
};

// The geometry of anchored pop-ups, in window coordinates.
class AnchorGeometry
{
public:
    // The room around `anchor` in a window of `window`, less the window's top and bottom system
    // insets (none on the desktop).
    static AvailableSpace availableSpace(
        const QRectF &anchor, const QSizeF &window, double topInset = 0, double bottomInset = 0);
    // The largest card `position` allows: the room on its side, the usable window otherwise.
    static QSizeF maxCardSize(AnchorPosition position, const AvailableSpace &space, const QSizeF &window,
        double topInset = 0, double bottomInset = 0);
    // The card's top-left corner: its `follower` point on the anchor's `target` point, moved
    // by `offset`, then pushed back inside the window where it would stick out.
    static QPointF cardPosition(const QRectF &anchor, AnchorPoint target, AnchorPoint follower,
        const QPointF &offset, const QSizeF &card, const QSizeF &window);
};

} // namespace tarnwick
