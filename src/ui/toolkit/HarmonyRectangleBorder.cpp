#include "ui/toolkit/HarmonyRectangleBorder.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double degrees)
{
    return degrees * kPi / 180.0;
}

// One corner, drawn from the end of the edge before it to the start of the edge after it. `k`
// is the corner point, `u` the direction of the edge that arrives and `v` of the edge that
// leaves (clockwise). The corner starts `p` before the corner point: a cubic eases into a
// circular arc of `radius`, and a mirrored cubic eases out of it.
void addCorner(
    QPainterPath &path, QPointF k, QPointF u, QPointF v, double radius, double smoothing, double budget)
{
    const auto at = [&](double x, double y) { return k + x * u + y * v; };
    if (radius <= 0) {
        path.lineTo(k);
        return;
    }
    radius = std::min(radius, budget);
    double p = (1 + smoothing) * radius;
    smoothing = std::min(smoothing, std::max(0.0, budget / radius - 1));
    p = std::min(p, budget);
    const double arcMeasure = 90 * (1 - smoothing);
    const double arcSection = std::sin(rad(arcMeasure / 2)) * radius * std::sqrt(2.0);
    const double alpha = (90 - arcMeasure) / 2;
    const double p3ToP4 = radius * std::tan(rad(alpha / 2));
    const double beta = 45 * smoothing;
    const double c = p3ToP4 * std::cos(rad(beta));
    const double d = c * std::tan(rad(beta));
    const double b = (p - arcSection - c - d) / 3;
    const double a = 2 * b;

    // In corner coordinates the corner is at (0, 0), the arriving edge is y = 0 and the leaving
    // edge x = 0; the arc's centre is (-radius, radius).
    const double sx = -p;
    path.lineTo(at(sx, 0));
    const QPointF e1(sx + a + b + c, d);
    path.cubicTo(at(sx + a, 0), at(sx + a + b, 0), at(e1.x(), e1.y()));
    if (arcMeasure > 0) {
        const double phi1 = rad(45 + arcMeasure / 2);
        const double phi2 = rad(45 - arcMeasure / 2);
        const double kappa = 4.0 / 3.0 * std::tan(rad(arcMeasure) / 4) * radius;
        const auto onArc = [&](double phi) {
            return QPointF(-radius + radius * std::cos(phi), radius - radius * std::sin(phi));
        };
        const QPointF p1 = onArc(phi1), p2 = onArc(phi2);
        const QPointF c1 = p1 + kappa * QPointF(std::sin(phi1), std::cos(phi1));
        const QPointF c2 = p2 - kappa * QPointF(std::sin(phi2), std::cos(phi2));
        path.cubicTo(at(c1.x(), c1.y()), at(c2.x(), c2.y()), at(p2.x(), p2.y()));
    }
    const QPointF e2(e1.x() + arcSection, e1.y() + arcSection);
    path.cubicTo(
        at(e2.x() + d, e2.y() + c), at(e2.x() + d, e2.y() + b + c), at(e2.x() + d, e2.y() + a + b + c));
}
} // namespace

QPainterPath HarmonyRectangleBorder::path(const QRectF &r) const
{
    QPainterPath path;
    const double budget = std::min(r.width(), r.height()) / 2;
    const double s = std::clamp(m_smoothness, 0.0, 1.0);
    // Start where the top-left corner, drawn last, ends.
    const double startRadius = std::min(m_radii.topLeft, budget);
    path.moveTo(r.left() + (startRadius > 0 ? std::min((1 + s) * startRadius, budget) : 0), r.top());
    addCorner(path, r.topRight(), { 1, 0 }, { 0, 1 }, m_radii.topRight, s, budget);
    addCorner(path, r.bottomRight(), { 0, 1 }, { -1, 0 }, m_radii.bottomRight, s, budget);
    addCorner(path, r.bottomLeft(), { -1, 0 }, { 0, -1 }, m_radii.bottomLeft, s, budget);
    addCorner(path, r.topLeft(), { 0, -1 }, { 1, 0 }, m_radii.topLeft, s, budget);
    path.closeSubpath();
    return path;
}

void HarmonyRectangleBorder::paint(QPainter &painter, const QRectF &rect, const QColor &fill) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = path(rect);
    painter.fillPath(shape, fill);
    if (m_side) {
        painter.strokePath(shape, *m_side);
    }
    painter.restore();
}

} // namespace tarnwick
