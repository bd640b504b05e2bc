#pragma once

#include "ui/toolkit/HarmonyRectangleBorder.h"

#include <QWidget>

#include <functional>

namespace tarnwick {

// A filled surface in a `HarmonyRectangleBorder` whose children are clipped to the shape with
// smooth edges: the body of dialogs, sheets, pop-up cards and message cards. The fill is read
// on every paint, so it follows the theme. Presses on the surface stay on it (they never reach
// the layer behind, which would take them for a press outside). No widget inside counts as
// opaque, so what lies around the rounded corners is always painted.
class SurfaceFrame : public QWidget
{
    Q_OBJECT
public:
    // `widget`, inside a frame, is transparent: neither it nor the frame paints a background for
    // it (a scroll area that holds it may have asked for one), so what lies behind shows.
    static void showThrough(QWidget *widget);

    using Fill = std::function<QColor()>;
    SurfaceFrame(HarmonyRectangleBorder border, Fill fill, QWidget *parent = nullptr);

    void setBorder(HarmonyRectangleBorder border);
    void setFill(Fill fill);
    const HarmonyRectangleBorder &border() const { return m_border; }
    QColor fillColor() const { return m_fill ? m_fill() : QColor(Qt::transparent); }
    // A shadow drawn around the surface (cards that float over the page).
    void setShadow(const QColor &color, double blurRadius, const QPointF &offset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HarmonyRectangleBorder m_border;
    Fill m_fill;
};

} // namespace tarnwick
