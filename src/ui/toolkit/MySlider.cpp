/*
 * Turns mouse and key input into values between 0 and a maximum and paints a thumb at the matching
 * place. Both kinds of input end in moveTo, which stores the value, repaints and calls the owner's
 * function. The owner's own changes go through setValue, which reports nothing, so it can be
 * called from inside that function without a loop. Painting and hit testing share trackBox, which
 * keeps the thumb under the pointer.
 */
#include "ui/toolkit/MySlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarnwick {

MySlider::MySlider(double value, double max, int divisions, QColor thumbColor, QList<QColor> gradient,
    std::function<void(double)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_value(std::clamp(value, 0.0, max))
    , m_max(max)
    , m_divisions(std::max(1, divisions))
    , m_thumbColor(thumbColor)
    , m_track(std::move(gradient))
    , m_onChanged(std::move(onChanged))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MySlider::setValue(double value)
{
    m_value = std::clamp(value, 0.0, m_max);
    update();
}

void MySlider::setThumbColor(const QColor &color)
{
    m_thumbColor = color;
    update();
}

void MySlider::setGradient(QList<QColor> gradient)
{
    m_track = GradientSliderTrackShape(std::move(gradient));
    update();
}

// The thumb travels the whole track; the track keeps a thumb's radius from the edges so that
// the thumb at either end is drawn whole.
QRectF MySlider::trackBox() const
{
    // At least 1 wide, so valueAt can divide by the width even when the widget is narrower than
    // two thumb radii.
    return QRectF(kThumbRadius, 0, std::max(1.0, width() - 2 * kThumbRadius), height());
}

double MySlider::valueAt(double x) const
{
    const QRectF box = trackBox();
    const double fraction = std::clamp((x - box.left()) / box.width(), 0.0, 1.0);
    const double step = m_max / m_divisions;
    // Rounds to the nearest step. In a widget 200 wide with maximum 100 and 10 divisions, x = 77
    // is 67/180 = 0.372 of the track, or 3.72 steps, which gives 40.
    return std::round(fraction * m_max / step) * step;
}

QPointF MySlider::thumbCenter() const
{
    const QRectF box = trackBox();
    return { box.left() + box.width() * (m_max > 0 ? m_value / m_max : 0), box.center().y() };
}

void MySlider::moveTo(double value)
{
    value = std::clamp(value, 0.0, m_max);
    // Dragging within one step ends here, so the owner hears only of real changes.
    if (value == m_value) {
        return;
    }
    // Stored before the call below, so an owner that reads value() there gets the new one.
    m_value = value;
    update();
    if (m_onChanged) {
        m_onChanged(value);
    }
}

void MySlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = trackBox();
    const QPointF thumb = thumbCenter();
    m_track.paint(p, kTrackHeight, box.topLeft(), box.width(), thumb.y());
    if (m_pressed || m_hovered || hasFocus()) {
        QColor halo = m_thumbColor;
        halo.setAlphaF(0.3F);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(thumb, kThumbRadius * 1.7, kThumbRadius * 1.7);
    }
    // A light ring keeps a dark thumb visible on a dark track, and a light one on a light track.
    p.setPen(QPen(QColor(255, 255, 255, 220), 2));
    // Radius 9 plus half of the 2-wide ring makes exactly kThumbRadius, so the thumb stays inside
    // the margin trackBox leaves.
    p.setBrush(m_thumbColor);
    p.drawEllipse(thumb, kThumbRadius - 1, kThumbRadius - 1);
}

void MySlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = true;
    setFocus(Qt::MouseFocusReason);
    moveTo(valueAt(event->position().x()));
    // The halo has to appear even when the press did not change the value and moveTo did not
    // repaint.
    update();
}

void MySlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        moveTo(valueAt(event->position().x()));
    }
}

void MySlider::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    update();
}

void MySlider::keyPressEvent(QKeyEvent *event)
{
    const double step = m_max / m_divisions;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        // A value the owner set between steps is first rounded to a step: with steps of 10, 34
        // goes to 20 on Left and to 40 on Right. moveTo stops it at both ends.
        moveTo(std::round(m_value / step) * step - step);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        moveTo(std::round(m_value / step) * step + step);
        break;
    case Qt::Key_Home:
        moveTo(0);
        break;
    case Qt::Key_End:
        moveTo(m_max);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MySlider::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void MySlider::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

} // namespace tarnwick
