/*
 * Draws three kinds of busy indicator from a single phase that runs from 0 to 1 and starts over.
 * The animation stores the phase and asks for a repaint, and paintEvent derives every shape from
 * it, keeping nothing between frames. Showing the widget starts the animation and hiding it stops
 * it.
 */
#include "ui/toolkit/Spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarnwick {

Spinner::Spinner(Kind kind, int size, std::function<QColor()> color, int periodMs, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_size(size)
    , m_color(std::move(color))
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(1.0);
    m_turn->setDuration(periodMs);
    // A loop count of -1 repeats until stopped.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toDouble();
        update();
    });
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden spinner would otherwise keep its animation timer busy; the next show begins again
    // at phase 0.
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor base = m_color ? m_color() : palette().color(QPalette::WindowText);
    const double s = m_size;
    if (m_kind == Kind::fadingCircle) {
        constexpr int dots = 12;
        const double dot = s * 0.15 / 2;
        // Taking off the dot's radius keeps the dots inside the widget: at size 40 the dots have
        // radius 3 and sit 17 from the centre.
        const double radius = s / 2 - dot;
        for (int i = 0; i < dots; ++i) {
            // The dot that lit last is brightest; the others fade behind it.
            double age = m_phase * dots - i;
            // Wraps the age into 0 up to 12. At phase 0.25 dot 3 has age 0 and full opacity, dot 2
            // has age 1 and about 0.93, and dot 4 goes from -1 to 11 and about 0.22.
            age -= std::floor(age / dots) * dots;
            QColor c = base;
            c.setAlphaF(static_cast<float>(base.alphaF() * (1.0 - 0.85 * age / dots)));
            p.setBrush(c);
            // The quarter turn taken off puts dot 0 at the top; as y grows downwards, the dots
            // follow clockwise.
            const double angle = 2 * M_PI * i / dots - M_PI / 2;
            p.drawEllipse(
                QPointF(s / 2 + radius * std::cos(angle), s / 2 + radius * std::sin(angle)), dot, dot);
        }
        return;
    }
    if (m_kind == Kind::ring) {
        const double stroke = std::max(2.0, s / 8);
        // Inset by half the stroke, because the pen draws to both sides of the line and would be
        // cut off at the edge.
        const QRectF ring(stroke / 2, stroke / 2, s - stroke, s - stroke);
        QColor track = base;
        track.setAlphaF(static_cast<float>(base.alphaF() * 0.2));
        p.setPen(QPen(track, stroke));
        p.drawEllipse(ring);
        // A quarter-and-a-bit arc, one turn per period; Qt counts angles in 1/16 degree,
        // anticlockwise, so the negative span turns it clockwise.
        p.setPen(QPen(base, stroke, Qt::SolidLine, Qt::RoundCap));
        // Phase 0 starts the arc at the top, and phase 0.25 gives 0 degrees, the right-hand side.
        p.drawArc(ring, static_cast<int>(std::lround((90 - 360 * m_phase) * 16)), -100 * 16);
        return;
    }
    constexpr int bars = 5;
    const double gap = s / (bars * 3.0);
    // Bars and gaps fill the width exactly: at size 75 the five bars of 11 and four gaps of 5 make
    // 75.
    const double barWidth = (s - gap * (bars - 1)) / bars;
    p.setBrush(base);
    for (int i = 0; i < bars; ++i) {
        // Each bar runs the same wave, the next one a little later.
        const double t = m_phase - i * 0.1;
        // The height swings between 0.4 and 1 of the size. At phase 0.5 the first bar is at its
        // full height and the second, at 0.4, reaches about 0.94. The squared sine repeats with
        // every whole phase, so the loop has no jump.
        const double lift = 0.4 + 0.6 * std::pow(std::sin(M_PI * (t - std::floor(t))), 2);
        const double h = s * lift;
        p.drawRoundedRect(QRectF(i * (barWidth + gap), (s - h) / 2, barWidth, h), barWidth / 3, barWidth / 3);
    }
}

} // namespace tarnwick
