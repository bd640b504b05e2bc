#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace tarnwick {

// The track of a colour slider: a rounded bar across the whole slider painted with one gradient,
// the same before and after the thumb and when disabled, so that the bar shows what each
// position would give.
class GradientSliderTrackShape
{
public:
    explicit GradientSliderTrackShape(QList<QColor> colors = {})
        : m_colors(std::move(colors))
    {
    }

    // The track height a slider theme asks for: 2 when it gives none or 0.
    static double trackHeightOf(double themeTrackHeight);

    // The whole width of the box, centred vertically, one track height high.
    QRectF preferredRect(const QSizeF &box, double themeTrackHeight, QPointF offset = {}) const;

    // Fills the track, centred on the thumb's centre, with the gradient stretched over it.
    // Paints nothing for an infinite or undefined track height.
    void paint(QPainter &painter, double themeTrackHeight, QPointF offset, double width, double thumbCenterY) const;

    const QList<QColor> &colors() const { return m_colors; }

private:
    QList<QColor> m_colors;
};

} // namespace tarnwick
