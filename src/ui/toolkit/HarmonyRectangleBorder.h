#pragma once

#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <optional>

namespace tarnwick {

// A rounded rectangle whose corners run into the sides along a continuous curve (a squircle)
// instead of meeting a circular arc abruptly. Smoothness 0 gives plain circular corners, 1 the
// smoothest curve. Radii larger than the shape allows shrink to fit. Most cards, dialogs and
// chips are drawn with it.
class HarmonyRectangleBorder
{
public:
    struct Radii
    {
        double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    };
    explicit HarmonyRectangleBorder(double radius = 0, std::optional<QPen> side = std::nullopt)
        : m_radii { radius, radius, radius, radius }
        , m_side(std::move(side))
    {
    }
    HarmonyRectangleBorder(Radii radii, std::optional<QPen> side = std::nullopt, double smoothness = 1.0)
        : m_radii(radii)
        , m_side(std::move(side))
        , m_smoothness(smoothness)
    {
    }
    // Only the two top corners rounded (sheets rising from the bottom).
    static HarmonyRectangleBorder top(double radius)
    {
        return HarmonyRectangleBorder(Radii { radius, radius, 0, 0 });
    }

    QPainterPath path(const QRectF &rect) const;
    // Fills the shape and draws its outline, anti-aliased.
    void paint(QPainter &painter, const QRectF &rect, const QColor &fill) const;
    const Radii &radii() const { return m_radii; }
    double smoothness() const { return m_smoothness; }

protected:
    Radii m_radii;
    std::optional<QPen> m_side;
    double m_smoothness = 1.0;
};

// The pill or circle: radius 100 on every corner without smoothing, so that anything up to
// 200 across gets fully round ends.
class HarmonyCircleBorder : public HarmonyRectangleBorder
{
public:
    explicit HarmonyCircleBorder(std::optional<QPen> side = std::nullopt)
        : HarmonyRectangleBorder(Radii { 100, 100, 100, 100 }, std::move(side), 0.0)
    {
    }
};

} // namespace tarnwick
