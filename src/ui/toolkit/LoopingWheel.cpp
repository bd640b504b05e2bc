/*
 * Draws an endless column of items around a fractional position and turns it by wheel, drag, click
 * or arrow key. Input other than a drag goes through animateTo, which records the target and lets
 * the animation feed setPosition; a drag feeds setPosition directly and settles through animateTo
 * on release. The position is never wrapped: only painting reduces an index to a value, so a turn
 * past the last item runs on smoothly.
 */
#include "ui/toolkit/LoopingWheel.h"

#include "ui/toolkit/ToolkitTheme.h"

#include "core/toolkit/TimeWheelRule.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace tarnwick {

namespace {
constexpr int kStepMs = 150;
// How strongly items bend away from the centre, as on a drum seen from the front.
constexpr double kPerspective = 0.01;
} // namespace

// The count is kept at 1 or more because painting reduces indices by it. The reported index begins
// at the start index, so a listener hears nothing until the wheel moves off it.
LoopingWheel::LoopingWheel(int itemCount, int startIndex, QWidget *parent)
    : QWidget(parent)
    , m_count(qMax(1, itemCount))
    , m_position(startIndex)
    , m_target(startIndex)
    , m_reported(startIndex)
    , m_animation(new QVariantAnimation(this))
    , m_label([](int v) { return QString::number(v); })
    , m_emphasis([](int) { return false; })
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeVerCursor);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &v) { setPosition(v.toDouble()); });
    ToolkitTheme::follow(this, [this] { update(); });
}

int LoopingWheel::currentIndex() const
{
    // Rounds to the nearest item, so the index changes halfway between two: 4.4 gives 4 and 4.6
    // gives 5.
    return static_cast<int>(std::lround(m_position));
}

void LoopingWheel::setPosition(double position)
{
    m_position = position;
    const int index = currentIndex();
    update();
    if (index != m_reported) {
        // Stored before the signal goes out, so a slot that turns the wheel again compares against
        // the new index.
        m_reported = index;
        Q_EMIT indexChanged(index);
    }
}

void LoopingWheel::animateTo(int index, int ms, QEasingCurve curve)
{
    m_target = index;
    m_animation->stop();
    if (ms <= 0) {
        setPosition(index);
        return;
    }
    m_animation->setDuration(ms);
    m_animation->setEasingCurve(curve);
    // Starting from the present position, even between items, lets a new target take over mid-turn
    // without a jump. Both ends are doubles because the animation interpolates between values of
    // one type.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(static_cast<double>(index));
    m_animation->start();
}

void LoopingWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = ToolkitTheme::data();
    const double centre = height() / 2.0;
    // One spare item is drawn beyond each edge. With a height of 240 and position 10, 2.5 items
    // fit on each side of the centre, so k runs from 6 to 14.
    const int first = static_cast<int>(std::floor(m_position - centre / kItemHeight)) - 1;
    const int last = static_cast<int>(std::ceil(m_position + centre / kItemHeight)) + 1;
    for (int k = first; k <= last; ++k) {
        const double offset = (k - m_position) * kItemHeight;
        // Items further from the centre shrink and fade, as on a turning drum.
        const double bend = 1.0 / (1.0 + kPerspective * std::abs(offset));
        const int value = TimeWheelRule::reduce(k, m_count);
        const bool emphasised = m_emphasis(value);
        QFont f = ToolkitTheme::font(theme.titleLarge);
        if (emphasised) {
            f.setWeight(QFont::Bold);
        }
        f.setPixelSize(qMax(1, qRound(f.pixelSize() * bend)));
        p.setFont(f);
        QColor c = QColor::fromRgba(theme.scheme.onSurface);
        if (!emphasised) {
            c.setAlphaF(0.5f);
        }
        // At a height of 240 the neighbour of the centred item has offset 48 and fades by 1.2 - 48
        // / 120 = 0.8; items are fully transparent from offset 144.
        c.setAlphaF(static_cast<float>(c.alphaF() * std::clamp(1.2 - std::abs(offset) / centre, 0.0, 1.0)));
        p.setPen(c);
        const QRectF item(0, centre + offset * bend - kItemHeight / 2.0, width(), kItemHeight);
        p.drawText(item, Qt::AlignCenter, m_label(value));
    }
}

void LoopingWheel::wheelEvent(QWheelEvent *event)
{
    int steps = 0;
    if (!event->pixelDelta().isNull() && event->deviceType() != QInputDevice::DeviceType::Mouse) {
        // Touchpads scroll smoothly: whole items once enough pixels have passed.
        m_pixelScroll += event->pixelDelta().y();
        steps = static_cast<int>(m_pixelScroll / (kItemHeight / 2.0));
        // The remainder is carried into the next event, so slow scrolling still adds up: 60 pixels
        // turn two items and leave 12.
        m_pixelScroll -= steps * (kItemHeight / 2.0);
    } else {
        m_pixelScroll += event->angleDelta().y();
        steps = static_cast<int>(m_pixelScroll / 120.0);
        m_pixelScroll -= steps * 120.0;
    }
    if (steps != 0) {
        // Counting from the target rather than the current position makes quick notches add up:
        // three upward notches from 10 end at 7, even if the first turn is still running.
        animateTo(m_target - steps, kStepMs);
    }
    event->accept();
}

void LoopingWheel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_animation->stop();
    m_dragging = true;
    m_dragStartY = event->position().y();
    // Read after the animation has stopped, so a press catches a turning wheel where it is and the
    // drag continues from there.
    m_dragStartPosition = m_position;
    event->accept();
}

void LoopingWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        setPosition(m_dragStartPosition - (event->position().y() - m_dragStartY) / kItemHeight);
    }
}

void LoopingWheel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    // Less than 4 pixels between press and release counts as a click. At a height of 240, a click
    // at y 200 is 80 below the centre and turns one item forward; within 24 of the centre it only
    // settles the wheel.
    if (std::abs(event->position().y() - m_dragStartY) < 4) {
        // A click above or below the centre turns one item towards it.
        const double from = event->position().y() - height() / 2.0;
        const int step = std::abs(from) < kItemHeight / 2.0 ? 0 : (from < 0 ? -1 : 1);
        animateTo(currentIndex() + step, kStepMs);
    } else {
        animateTo(currentIndex(), kStepMs);
    }
    event->accept();
}

void LoopingWheel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        animateTo(m_target + (event->key() == Qt::Key_Up ? -1 : 1), kStepMs);
        event->accept();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent widgets to handle.
    QWidget::keyPressEvent(event);
}

} // namespace tarnwick
