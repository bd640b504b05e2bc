/*
 * Lays a child widget over a navigator and paints a growing rectangle from one screenshot and a
 * clock running from 0 to 1. The static entry point grabs the screen before it pushes the route,
 * because afterwards the old page could no longer be captured. Each animation tick stores the
 * progress and repaints; at the end the widget hides and deletes itself, so its pointer must not
 * be kept beyond that.
 */
#include "ui/detail/DetailContainerTransform.h"

#include "ui/shell/Navigator.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// The fade-through: the row is gone after the first 30 % of the time, the page comes in over the
// rest.
constexpr double kFadeOutEnd = 0.3;

// Moves the corners separately and rounds to whole pixels: a left edge going from 10 to 0 is at 5
// when t is 0.5.
QRect lerp(const QRect &a, const QRect &b, double t)
{
    const auto mix = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QRect(QPoint(mix(a.left(), b.left()), mix(a.top(), b.top())),
        QPoint(mix(a.right(), b.right()), mix(a.bottom(), b.bottom())));
}
} // namespace

DetailContainerTransform *DetailContainerTransform::push(Navigator *nav, const QString &routeName, const QRect &origin)
{
    if (!nav) {
        return nullptr;
    }
    const QRect from(nav->mapFromGlobal(origin.topLeft()), origin.size());
    const bool transform = origin.isValid() && nav->isVisible() && nav->rect().intersects(from);
    // The screen as it was, for around the growing container.
    const QPixmap before = transform ? nav->grab() : QPixmap();
    // The push stands first in the condition, so the page opens even when there is nothing to
    // animate.
    if (!nav->pushNamed(routeName) || !transform) {
        return nullptr;
    }
    return new DetailContainerTransform(nav, before, from.intersected(nav->rect()));
}

DetailContainerTransform::DetailContainerTransform(Navigator *nav, const QPixmap &before, const QRect &from)
    : QWidget(nav)
    , m_before(before)
    , m_from(from)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("detailContainerTransform"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const qreal ratio = before.devicePixelRatio();
    // copy() counts in device pixels: at a ratio of 2, a row at (10, 20) sized 100 × 50 is cut at
    // (20, 40) sized 200 × 100.
    m_closed = before.copy(QRect(from.topLeft() * ratio, from.size() * ratio));
    m_closed.setDevicePixelRatio(ratio);
    setGeometry(nav->rect());
    raise();
    show();
    m_animation->setObjectName(QStringLiteral("containerTransformAnimation"));
    m_animation->setDuration(kDurationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    m_animation->start();
}

QRect DetailContainerTransform::containerRect() const
{
    return lerp(m_from, rect(), QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_progress));
}

void DetailContainerTransform::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect box = containerRect();
    // Around the container the screen stays as it was.
    p.save();
    p.setClipRegion(QRegion(rect()).subtracted(box));
    p.drawPixmap(rect(), m_before);
    p.restore();
    // Inside it the page, live below this layer, shows through as the surface over it fades.
    const double pageIn = std::clamp((m_progress - kFadeOutEnd) / (1 - kFadeOutEnd), 0.0, 1.0);
    // The fades follow the linear progress, only the rectangle is eased: at 0.65 the surface is at
    // (0.65 - 0.3) / 0.7 = 0.5, half gone.
    p.fillRect(box, TT::color(TT::scheme().surface, 1 - pageIn));
    const double rowOut = std::clamp(1 - m_progress / kFadeOutEnd, 0.0, 1.0);
    if (rowOut > 0 && !m_closed.isNull()) {
        p.setOpacity(rowOut);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(box, m_closed);
    }
}

} // namespace tarnwick
