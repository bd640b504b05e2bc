/*
 * Draws a right-pointing arrow turned by an angle that an animation moves between 90 and 270
 * degrees. setPointingUp picks the target and either jumps there or starts the turn; each
 * animation step stores the angle and repaints. The base button is given an empty icon, so the
 * arrow is painted over whatever the base draws.
 */
#include "ui/schedule/ScheduleExpandArrow.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
constexpr int kArrowSize = 20;
} // namespace

ScheduleExpandArrow::ScheduleExpandArrow(std::function<void()> onTap, QWidget *parent)
    : SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, std::move(onTap), 36, parent)
    , m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("schedule_expand"));
    m_turn->setDuration(kTurnMs);
    m_turn->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
    ToolkitTheme::follow(this, [this] { update(); });
}

void ScheduleExpandArrow::setPointingUp(bool up, bool animate)
{
    setToolTip(up ? QStringLiteral("收起") : QStringLiteral("展开"));
    // A repeated animated call lets a running turn go on; a repeated call without animation still
    // passes, to cut that turn short.
    if (up == m_up && (animate || m_turn->state() != QAbstractAnimation::Running)) {
        return;
    }
    m_up = up;
    const double target = up ? 270 : 90;
    m_turn->stop();
    if (!animate) {
        m_angle = target;
        update();
        return;
    }
    // Starts from the angle now shown, so a reversal at 150 degrees turns back from 150 to 90
    // without a jump.
    m_turn->setStartValue(m_angle);
    m_turn->setEndValue(target);
    m_turn->start();
}

void ScheduleExpandArrow::paintEvent(QPaintEvent *event)
{
    SmallIconButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the button's centre first, so the arrow turns about its own middle.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_angle);
    const QPixmap arrow = IconUtil::pixmap(QStringLiteral("right"),
        ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant), kArrowSize, devicePixelRatioF());
    p.drawPixmap(QPointF(-kArrowSize / 2.0, -kArrowSize / 2.0), arrow);
}

} // namespace tarnwick
