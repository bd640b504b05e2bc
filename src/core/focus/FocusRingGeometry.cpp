/*
 * Computes sizes and positions for the focus ring and the time from the available area, keeping no
 * state and clamping areas that are too small.
 */
#include "core/focus/FocusRingGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick {

double FocusRingGeometry::radius(const QSizeF &area, bool portraitWindow)
{
    // Portrait 400 × 700 gives min(160, 200) = 160; landscape 1000 × 600 gives min(200, 304) =
    // 200.
    const double r = portraitWindow ? std::min(0.4 * area.width(), 0.4 * (area.height() - 200))
                                    : std::min(0.4 * (area.height() - 100), 0.4 * (area.width() - 240));
    return std::max(0.0, r);
}

double FocusRingGeometry::startAngleDegrees(double radius)
{
    const double diameter = 2 * radius - kStroke;
    // A ring too small for its stroke has no room for the cap's correction.
    const double ratio = diameter > kStroke ? kStroke / diameter : 1.0;
    // Radius 160 gives a diameter of 304, and asin(16/304) is about 3°, so the start is near -93°.
    return -90.0 - std::asin(ratio) * 180.0 / std::numbers::pi;
}

int FocusRingGeometry::timePixelSize(int classSize, double textWidth, double room)
{
    if (textWidth <= 0 || textWidth <= room) {
        return classSize;
    }
    // Size 80 with a text 400 wide and room for 300 gives 60; rounding down keeps it inside.
    return std::max(12, static_cast<int>(std::floor(classSize * std::max(0.0, room) / textWidth)));
}

double FocusRingGeometry::timeRoomInRing(double side)
{
    // A side of 320 leaves 288 inside the strokes, and 80% of that is 230.4.
    return std::max(0.0, (side - 2 * kStroke) * 0.8);
}

QPointF FocusRingGeometry::immersivePosition(const QSizeF &area, double drawX, double drawY)
{
    return { drawX * std::max(area.width() - 400, 0.0), drawY * std::max(area.height() - 120, 0.0) };
}

} // namespace tarnwick
