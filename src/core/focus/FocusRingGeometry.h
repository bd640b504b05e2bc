#pragma once

#include <QPointF>
#include <QSizeF>

namespace tarnwick {

// The focus page's progress ring and the immersive page's moving time, as pure functions of the
// area they have.
class FocusRingGeometry
{
public:
    static constexpr double kStroke = 16;

    // The ring's radius in an area: in a portrait window (height at least the width) the smaller of
    // 0.4 × width and 0.4 × (height − 200), in a landscape one the smaller of 0.4 × (height − 100)
    // and 0.4 × (width − 240); never below 0.
    static double radius(const QSizeF &area, bool portraitWindow);
    // Degrees (clockwise from 3 o'clock, as QPainter turns) by which the arc is rotated so that it
    // starts at the top and its round cap does not reach back over the start: −90° − asin(16/(2r−16)).
    static double startAngleDegrees(double radius);
    // The time's pixel size: the width class's size (80, 64 or 48), made smaller where the text
    // at that size (`textWidth` wide) would not fit in `room` (the ring's inside, or the area of
    // the time alone); never below 12.
    static int timePixelSize(int classSize, double textWidth, double room);
    // The width the time has inside a ring of the given side: the inner circle less a margin, so
    // the digits never touch the stroke.
    static double timeRoomInRing(double side);
    // Where the immersive page puts the time's top left corner, from two draws in [0, 1): inside
    // (width − 400) × (height − 120), at 0 where the page is smaller.
    static QPointF immersivePosition(const QSizeF &area, double drawX, double drawY);
};

} // namespace tarnwick
