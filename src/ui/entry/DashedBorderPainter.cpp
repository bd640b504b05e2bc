/*
 * Walks the outline contour by contour and lays out dashes by distance along each one. The outline
 * comes from the shape's path and is flattened into polygons, so curves are measured and drawn as
 * short straight segments. paint() and dashes() step through each contour with the same
 * arithmetic: a change to the spacing in one must be made in the other, or the reported pieces no
 * longer match the drawn ones.
 */
#include "ui/entry/DashedBorderPainter.h"

#include <QPainter>

namespace tarnwick {

namespace {
// The closed contours of a path, each as its own path.
QList<QPainterPath> contours(const QPainterPath &path)
{
    QList<QPainterPath> out;
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
        QPainterPath contour;
        contour.addPolygon(polygon);
        out.append(contour);
    }
    return out;
}
} // namespace

DashedBorderPainter::DashedBorderPainter(HarmonyRectangleBorder shape, QColor color)
    : m_shape(std::move(shape))
    , m_color(std::move(color))
{
}

QPainterPath DashedBorderPainter::outline(const QRectF &area) const
{
    // A stroke is centred on its path, so an inset of 0.6 keeps the 1.2 wide line inside the area.
    const double half = kStrokeWidth / 2;
    return m_shape.path(area.adjusted(half, half, -half, -half));
}

QList<std::pair<double, double>> DashedBorderPainter::dashes(const QRectF &area) const
{
    QList<std::pair<double, double>> out;
    for (const QPainterPath &contour : contours(outline(area))) {
        const double length = contour.length();
        // With length 10 this gives (0, 4) and (7, 10): the last dash is cut at the contour's end,
        // and the next start, 13, ends the loop.
        for (double d = 0; d < length; d = std::min(d + kDashLength, length) + kGapLength) {
            out.append({ d, std::min(d + kDashLength, length) });
        }
    }
    return out;
}

void DashedBorderPainter::paint(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, kStrokeWidth);
    // Round caps add 0.6 at both ends of a dash, so a gap of 3 looks like 1.8.
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPainterPath &contour : contours(outline(area))) {
        const double length = contour.length();
        if (length <= 0) {
            continue;
        }
        for (double d = 0; d < length; d = std::min(d + kDashLength, length) + kGapLength) {
            const double end = std::min(d + kDashLength, length);
            QPainterPath piece;
            // Points lie at most one unit apart so that a dash follows curves: a dash of 4 gets 5
            // points. The minimum of 2 keeps the division by steps - 1 valid.
            const int steps = std::max(2, static_cast<int>(std::ceil(end - d)) + 1);
            for (int i = 0; i < steps; ++i) {
                const double at = d + (end - d) * i / (steps - 1);
                const QPointF p = contour.pointAtPercent(contour.percentAtLength(at));
                if (i == 0) {
                    piece.moveTo(p);
                } else {
                    piece.lineTo(p);
                }
            }
            painter.drawPath(piece);
        }
    }
    painter.restore();
}

bool DashedBorderPainter::shouldRepaint(const DashedBorderPainter &previous) const
{
    const auto &a = m_shape.radii();
    const auto &b = previous.m_shape.radii();
    // Radii and smoothness stand for the whole shape here; a further shape property that affects
    // the path would have to be compared too.
    const bool sameShape = a.topLeft == b.topLeft && a.topRight == b.topRight && a.bottomLeft == b.bottomLeft
        && a.bottomRight == b.bottomRight && m_shape.smoothness() == previous.m_shape.smoothness();
    return !sameShape || m_color != previous.m_color;
}

} // namespace tarnwick
