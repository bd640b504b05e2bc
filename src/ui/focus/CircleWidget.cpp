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

    if (r > stroke && !m_textOnly) {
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

    p.setFont(timeFont());
    p.setPen(ToolkitTheme::color(scheme.onSurface));
    p.drawText(rect(), Qt::AlignCenter, timeText());
}

void CircleWidget::setTextOnly(bool textOnly)
{
    if (textOnly != m_textOnly) {
        m_textOnly = textOnly;
        update();
    }
}

void CircleWidget::setPreferredSize(const QSize &size)
{
    if (size != m_preferred) {
        m_preferred = size;
        setMaximumSize(size);
        updateGeometry();
    }
}

double CircleWidget::timeRoom() const
{
    return m_textOnly ? width() - 16.0 : FocusRingGeometry::timeRoomInRing(std::min(width(), height()));
}

QFont CircleWidget::timeFont() const
{
    const double windowWidth = Responsive::windowSize(this).width();
    const int pixel = Responsive::isLargeWidth(windowWidth) ? 80
        : Responsive::isMediumWidth(windowWidth)            ? 64
                                                            : 48;
    QFont font(QStringLiteral("HarmonyOS_Sans_Condensed"));
    font.setPixelSize(pixel);
    font.setBold(true);
    // The widest text of the period's kind (hours come in front past an hour), so the size does
    // not change from second to second.
    QString widest = timeText();
    for (QChar &c : widest) {
        if (c.isDigit()) {
            c = QLatin1Char('8');
        }
    }
    font.setPixelSize(FocusRingGeometry::timePixelSize(pixel, QFontMetricsF(font).horizontalAdvance(widest), timeRoom()));
    return font;
}

void CircleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
}

} // namespace tarnwick
