#pragma once

#include "ui/toolkit/HarmonyRectangleBorder.h"

#include <QColor>

class QPainter;

namespace tarnwick {

// Draws a shape's outline in dashes: 4 drawn, 3 left out, stroke 1.2 with round ends, on the
// painted area inset by half the stroke.
class DashedBorderPainter
{
public:
    static constexpr double kStrokeWidth = 1.2;
    static constexpr double kDashLength = 4;
    static constexpr double kGapLength = 3;

    DashedBorderPainter(HarmonyRectangleBorder shape, QColor color);

    void paint(QPainter &painter, const QRectF &area) const;
    // The dash pieces of every closed contour of the outline, as (start, end) distances.
    QList<std::pair<double, double>> dashes(const QRectF &area) const;
    bool shouldRepaint(const DashedBorderPainter &previous) const;

private:
    QPainterPath outline(const QRectF &area) const;
    HarmonyRectangleBorder m_shape;
    QColor m_color;
};

} // namespace tarnwick
