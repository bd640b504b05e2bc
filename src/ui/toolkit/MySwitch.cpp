/*
 * Reports a click as a wish and leaves its own value alone; the state changes only when the owner
 * calls setValue, which slides the knob there. Painting follows the animated knob position, not
 * the value, so the colours change halfway through the slide.
 */
#include "ui/toolkit/MySwitch.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tarnwick {

MySwitch::MySwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_knob(value ? 1 : 0)
    , m_slide(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // 80 % of the usual 51 × 31.
    setFixedSize(sizeHint());
    m_slide->setDuration(200);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_knob = v.toDouble();
        update();
    });
    // m_value is read at the time of the click, so the opposite of the current state is reported.
    // An owner that refuses the change just does not call setValue.
    connect(this, &QAbstractButton::clicked, this, [this, onChanged] {
        if (onChanged) {
            onChanged(!m_value);
        }
    });
}

void MySwitch::setValue(bool value)
{
    if (value == m_value) {
        return;
    }
    m_value = value;
    m_slide->stop();
    // Starting from where the knob is now lets a change in mid-slide turn round without a jump.
    m_slide->setStartValue(m_knob);
    m_slide->setEndValue(value ? 1.0 : 0.0);
    m_slide->start();
}

void MySwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = ToolkitTheme::scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath track;
    track.addRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor on = ToolkitTheme::color(s.primary);
    const QColor off = ToolkitTheme::color(s.surfaceContainerHighest);
    p.fillPath(track, m_knob > 0.5 ? on : off);
    if (m_knob <= 0.5) {
        p.strokePath(track, QPen(ToolkitTheme::color(s.outline), 1));
    }
    const double d = r.height() - 4;
    // At 41 × 25 the track is 40 × 24 and the knob 20 wide, so its left edge runs from 2.5 to
    // 18.5, leaving a gap of 2 at either end.
    const double x = r.left() + 2 + (r.width() - 4 - d) * m_knob;
    p.setPen(Qt::NoPen);
    p.setBrush(ToolkitTheme::color(m_knob > 0.5 ? s.onPrimary : s.outline));
    p.drawEllipse(QRectF(x, r.top() + 2, d, d));
}

} // namespace tarnwick
