#include "ui/focus/CircleWidget.h"

#include "core/calendar/MyTimeUtil.h"
#include "core/focus/FocusRingGeometry.h"
#include "core/focus/TomatoController.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
double progressOf(const TomatoState &s)
{
    if (s.type == TomatoType::forward) {
        return static_cast<double>(s.elapsed % 60) / 60.0;
    }
    const qint64 length = s.currentMaxLength();
    // A length of 0 (never offered, but guard the division) shows an empty ring.
    return length > 0 ? std::clamp(static_cast<double>(s.elapsed) / static_cast<double>(length), 0.0, 1.0)
                      : 0.0;
}

QString timeTextOf(const TomatoState &s)
{
    return MyTimeUtil::getCurrentTimeStr(s.type == TomatoType::tomato, s.elapsed, s.currentMaxLength());
}
} // namespace

CircleWidget::CircleWidget(TomatoController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_shown(controller.value())
    , m_typeFade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("focusRing"));
    setCursor(Qt::PointingHandCursor);
    m_typeFade->setDuration(kTypeFadeMs);
    m_typeFade->setStartValue(0.0);
    m_typeFade->setEndValue(1.0);
    connect(m_typeFade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_typeFade, &QVariantAnimation::finished, this, [this] {
        m_leaving.reset();
        update();
    });
    connect(&m_controller, &NotifierBase::changed, this, [this] {
        // The count-down's ring and the count-up's cross-fade when the type changes.
        const TomatoState &now = m_controller.value();
        if (now.type != m_shown.type && isVisible()) {
            m_leaving = m_shown;
            m_typeFade->stop();
            m_typeFade->start();
        }
        m_shown = now;
        update();
    });
    ToolkitTheme::follow(this, [this] { update(); });
}

double CircleWidget::progress() const
{
    return progressOf(m_controller.value());
}

QString CircleWidget::timeText() const
{
    return timeTextOf(m_controller.value());
}

void CircleWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = ToolkitTheme::scheme();
    const double side = std::min(width(), height());
    const double r = side / 2;
    const double stroke = FocusRingGeometry::kStroke;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    // No ring where there is no room for its stroke, or where the time stands alone.
    const QRectF circle = r > stroke && !m_textOnly
        ? box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2)
        : QRectF();
    if (!circle.isNull()) {
        // Both types' rings have the same track: it stays while their arcs and times cross-fade.
        p.setPen(QPen(ToolkitTheme::color(scheme.outline, 0.1), stroke));
        p.drawEllipse(circle);
    }
    const double t = m_leaving ? m_typeFade->currentValue().toDouble() : 1.0;
    if (m_leaving) {
        p.setOpacity(1 - t);
        paintFace(p, *m_leaving, circle);
    }
    p.setOpacity(t);
    paintFace(p, m_controller.value(), circle);
}

void CircleWidget::paintFace(QPainter &p, const TomatoState &s, const QRectF &circle) const
{
    const ColorScheme &scheme = ToolkitTheme::scheme();
    const double stroke = FocusRingGeometry::kStroke;
    if (!circle.isNull()) {
        const double value = progressOf(s);
        if (value > 0) {
            const QPointF centre = circle.center();
            p.save();
            p.translate(centre);
            p.rotate(FocusRingGeometry::startAngleDegrees(circle.width() / 2 + stroke / 2) + 90);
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
    p.drawText(rect(), Qt::AlignCenter, timeTextOf(s));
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
