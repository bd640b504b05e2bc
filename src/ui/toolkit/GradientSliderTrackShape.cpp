/*
 * Computes the bar of a colour slider and paints it. preferredRect and paint both take their
 * height from trackHeightOf, so the measured and the painted track agree.
 */
#include "ui/toolkit/GradientSliderTrackShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarnwick {

double GradientSliderTrackShape::trackHeightOf(double themeTrackHeight)
{
    return themeTrackHeight > 0 ? themeTrackHeight : 2;
}

QRectF GradientSliderTrackShape::preferredRect(const QSizeF &box, double themeTrackHeight, QPointF offset) const
{
    const double h = trackHeightOf(themeTrackHeight);
    // A box 48 high with a track of 4 puts the top 22 below the offset.
    return QRectF(offset.x(), offset.y() + (box.height() - h) / 2, box.width(), h);
}

void GradientSliderTrackShape::paint(
    QPainter &painter, double themeTrackHeight, QPointF offset, double width, double thumbCenterY) const
{
    // Tested on the raw value, because trackHeightOf would turn NaN into 2 and let infinity
    // through.
    if (std::isinf(themeTrackHeight) || std::isnan(themeTrackHeight)) {
        return;
    }
    const double h = trackHeightOf(themeTrackHeight);
    const QRectF rect(offset.x(), thumbCenterY - h / 2, width, h);
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    const int n = static_cast<int>(m_colors.size());
    for (int i = 0; i < n; ++i) {
        // Stops are spread evenly: three colours land at 0, 0.5 and 1. A single colour is placed
        // at 0, which avoids dividing by zero.
        gradient.setColorAt(n == 1 ? 0.0 : double(i) / (n - 1), m_colors[i]);
    }
    QPainterPath path;
    path.addRoundedRect(rect, h / 2, h / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A gradient without stops would paint Qt's default black to white, so an empty list fills
    // with transparent.
    painter.fillPath(path, n > 0 ? QBrush(gradient) : QBrush(Qt::transparent));
    painter.restore();
}

} // namespace tarnwick
