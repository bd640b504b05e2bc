#pragma once

#include "ui/toolkit/GradientSliderTrackShape.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace tarnwick {

// A horizontal slider from 0 to a maximum in equal steps, whose track is a colour gradient
// (GradientSliderTrackShape) and whose thumb has a colour of its own, with a halo of that colour
// while hovered or pressed. Dragging, clicking on the track and the arrow keys move it; each
// move to a new step is reported. The owner sets the value, the thumb colour and the gradient.
class MySlider : public QWidget
{
    Q_OBJECT
public:
    // The slider theme's track height.
    static constexpr double kTrackHeight = 4;
    static constexpr double kThumbRadius = 10;

    MySlider(double value, double max, int divisions, QColor thumbColor, QList<QColor> gradient,
        std::function<void(double)> onChanged, QWidget *parent = nullptr);

    void setValue(double value);
    void setThumbColor(const QColor &color);
    void setGradient(QList<QColor> gradient);

    double value() const { return m_value; }
    double max() const { return m_max; }
    QColor thumbColor() const { return m_thumbColor; }
    const GradientSliderTrackShape &track() const { return m_track; }
    // The value under a point of the widget, on the nearest step.
    double valueAt(double x) const;
    // Where the thumb's centre is drawn.
    QPointF thumbCenter() const;

    QSize sizeHint() const override { return { 200, 36 }; }
    QSize minimumSizeHint() const override { return { 60, 36 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF trackBox() const;
    void moveTo(double value);

    double m_value;
    double m_max;
    int m_divisions;
    QColor m_thumbColor;
    GradientSliderTrackShape m_track;
    std::function<void(double)> m_onChanged;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace tarnwick
