#include "ui/focus/CircleWidget.h"

#include "core/calendar/MyTimeUtil.h"
#include "core/focus/FocusRingGeometry.h"
#include "core/focus/TomatoController.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

CircleWidget::CircleWidget(TomatoController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("focusRing"));
    setCursor(Qt::PointingHandCursor);
    connect(&m_controller, &NotifierBase::changed, this, qOverload<>(&QWidget::update));
    ToolkitTheme::follow(this, [this] { update(); });
}

double CircleWidget::progress() const
{
    const TomatoState &s = m_controller.value();
    if (s.type == TomatoType::forward) {
        return static_cast<double>(s.elapsed % 60) / 60.0;
    }
    const qint64 length = s.currentMaxLength();
    // A length of 0 (never offered, but guard the division) shows an empty ring.
    return length > 0 ? std::clamp(static_cast<double>(s.elapsed) / static_cast<double>(length), 0.0, 1.0)
                      : 0.0;
}

QString CircleWidget::timeText() const
{
    const TomatoState &s = m_controller.value();
    return MyTimeUtil::getCurrentTimeStr(s.type == TomatoType::tomato, s.elapsed, s.currentMaxLength());
}

void CircleWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TomatoState &s = m_controller.value();
    const ColorScheme &scheme = ToolkitTheme::scheme();
    const double side = std::min(width(), height());
    const double r = side / 2;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const double stroke = FocusRingGeometry::kStroke;
    const QRectF circle = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);

    if (r > stroke) {
        QPen track(ToolkitTheme::color(scheme.outline, 0.1), stroke);
        p.setPen(track);
        p.drawEllipse(circle);

        const double value = progress();
        if (value > 0) {
            const QPointF centre = circle.center();
            p.save();
            p.translate(centre);
            p.rotate(FocusRingGeometry::startAngleDegrees(r) + 90);
            p.translate(-centre);
            QColor from;
            QColor to;
            if (s.type == TomatoType::forward) {
                from = ToolkitTheme::color(scheme.primary, 0.1);
                to = ToolkitTheme::color(scheme.primary);
            } else {
                from = to
                    = ToolkitTheme::color(s.phase == TomatoPhase::working ? scheme.primary : scheme.outline);
            }
            // QConicalGradient runs counter-clockwise from 3 o'clock; the arc runs clockwise from
            // the top, so the gradient is mirrored and turned to start where the arc starts.
            QConicalGradient gradient(centre, 90);
            gradient.setColorAt(0.0, to);
            gradient.setColorAt(1.0 - value, to);
            gradient.setColorAt(1.0, from);
            QPen arc(QBrush(gradient), stroke, Qt::SolidLine, Qt::RoundCap);
            p.setPen(arc);
            // Qt angles: 1/16 degree, positive counter-clockwise; start at the top, sweep clockwise.
            p.drawArc(circle, 90 * 16, -static_cast<int>(value * 360 * 16));
            p.restore();
        }
    }

    const double windowWidth = Responsive::windowSize(this).width();
    const int pixel = Responsive::isLargeWidth(windowWidth) ? 80
        : Responsive::isMediumWidth(windowWidth)            ? 64
                                                            : 48;
    QFont font(QStringLiteral("HarmonyOS_Sans_Condensed"));
    font.setPixelSize(pixel);
    font.setBold(true);
    p.setFont(font);
    p.setPen(ToolkitTheme::color(scheme.onSurface));
    p.drawText(rect(), Qt::AlignCenter, timeText());
}

void CircleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

} // namespace tarnwick
