/*
 * Shows a picture behind a square frame and lets the user pan, zoom, turn and mirror it to choose
 * the part to cut out. The state is the picture point at the frame's centre, a scale, a rotation
 * and a mirror flag; pictureToView() makes of it the one transform that painting, panning and
 * zooming share. Whatever alters the scale, the centre or the frame's size ends in clampState(),
 * which keeps the frame covered by the picture. edits() gives the result in the picture's own
 * pixels.
 */
#include "ui/account/AvatarCropView.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {
// One key press moves the picture this far, and zooms by this factor.
constexpr double kCropKeyStep = 12.0;
constexpr double kCropKeyZoom = 1.25;
} // namespace

AvatarCropView::AvatarCropView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(160, 160);
    setAccessibleName(QStringLiteral("头像裁剪"));
    // The corner marks and the focus ring read their theme colours while painting, so a repaint is
    // enough to update them.
    ToolkitTheme::follow(this, [this] { update(); });
}

void AvatarCropView::setPicture(const QImage &picture)
{
    m_picture = picture;
    reset();
}

QRectF AvatarCropView::frameRect() const
{
    // The floor of 16 keeps the side positive in a tiny view; scales are divided by it.
    const double side = std::max(16.0, std::min(width(), height()) - 2.0 * kFrameInset);
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

// The smallest scale at which the picture fills the frame, set by its shorter side: 400 × 200
// pixels in a frame of 100 give 0.5, drawn as 200 × 100. Without a picture it is 1, which avoids
// dividing by zero.
double AvatarCropView::coverScale() const
{
    if (m_picture.isNull()) {
        return 1;
    }
    return frameRect().width() / std::min(m_picture.width(), m_picture.height());
}

double AvatarCropView::zoom() const
{
    return m_scale / coverScale();
}

QTransform AvatarCropView::pictureToView() const
{
    // Read from the last step back: the picture point m_center goes to the origin, is mirrored,
    // turned clockwise, scaled, and lands on the frame's centre.
    QTransform t;
    t.translate(frameRect().center().x(), frameRect().center().y());
    t.scale(m_scale, m_scale);
    t.rotate(m_rotation);
    if (m_flipped) {
        t.scale(-1, 1);
    }
    t.translate(-m_center.x(), -m_center.y());
    return t;
}

void AvatarCropView::clampState()
{
    if (m_picture.isNull()) {
        return;
    }
    const double cover = coverScale();
    // The scale is bounded first because half depends on it: below the cover scale the lower
    // bounds would pass the upper ones, and std::clamp needs them in order. A 400 × 200 picture at
    // 0.5 in a frame of 100 has half = 100, so x may run from 100 to 300 and y must be 100. The
    // rotation plays no part, as a square frame covers the same picture square after any quarter
    // turn.
    m_scale = std::clamp(m_scale, cover, cover * kMaxZoom);
    const double half = frameRect().width() / 2 / m_scale;
    m_center.setX(std::clamp(m_center.x(), half, m_picture.width() - half));
    m_center.setY(std::clamp(m_center.y(), half, m_picture.height() - half));
}

void AvatarCropView::reset()
{
    m_flipped = false;
    m_rotation = 0;
    m_scale = coverScale();
    m_center = QPointF(m_picture.width() / 2.0, m_picture.height() / 2.0);
    clampState();
    update();
    Q_EMIT changed();
}

void AvatarCropView::flip()
{
    // A mirror left to right on screen whatever the turn: mirroring a turned picture equals
    // turning the mirrored one the other way.
    m_flipped = !m_flipped;
    // 90 becomes 270 and the reverse; the outer remainder turns 360 back into 0. The centre is a
    // picture point, so it stays valid.
    m_rotation = (360 - m_rotation) % 360;
    update();
    Q_EMIT changed();
}

void AvatarCropView::rotateLeft()
{
    // Adds 270 instead of taking 90 away, since the remainder of a negative number is negative in
    // C++: 0 gives 270, not -90.
    m_rotation = (m_rotation + 270) % 360;
    update();
    Q_EMIT changed();
}

void AvatarCropView::rotateRight()
{
    m_rotation = (m_rotation + 90) % 360;
    update();
    Q_EMIT changed();
}

void AvatarCropView::zoomBy(double factor, std::optional<QPointF> viewPoint)
{
    if (!isReady() || factor <= 0) {
        return;
    }
    const QPointF anchor = viewPoint.value_or(frameRect().center());
    // Must be taken before the scale changes, while the old transform still tells which picture
    // point lies under the anchor.
    const QPointF held = pictureToView().inverted().map(anchor);
    m_scale *= factor;
    clampState();
    // The picture point that was under the anchor stays there, as far as the frame allows.
    const QPointF now = pictureToView().map(held);
    // With the anchor 40 right of the centre and a factor of 1.25, the held point lands at 50;
    // moving the centre by those 10 brings it back to 40. The scale was clamped before this, so
    // the shift matches the zoom really applied; the second clamp is for the moved centre.
    m_center = pictureToView().inverted().map(frameRect().center() + (now - anchor));
    clampState();
    update();
    Q_EMIT changed();
}

void AvatarCropView::panBy(const QPointF &delta)
{
    if (!isReady()) {
        return;
    }
    // The delta is in view pixels. Mapping back through the inverse makes the picture follow the
    // pointer on screen even when it is turned or mirrored; the minus is there because the centre
    // moves against the drag.
    m_center = pictureToView().inverted().map(frameRect().center() - delta);
    clampState();
    update();
    Q_EMIT changed();
}

AvatarEdits AvatarCropView::edits() const
{
    AvatarEdits edits;
    edits.flipped = m_flipped;
    edits.rotation = m_rotation;
    if (m_picture.isNull()) {
        return edits;
    }
    const int limit = std::min(m_picture.width(), m_picture.height());
    // Frame side over scale gives picture pixels: 100 at 0.5 is 200. The side is settled first
    // because the limits of x and y depend on it; clamping after rounding keeps the square inside
    // the picture.
    const int side = std::clamp(int(std::lround(frameRect().width() / m_scale)), 1, limit);
    const int x = std::clamp(int(std::lround(m_center.x() - side / 2.0)), 0, m_picture.width() - side);
    const int y = std::clamp(int(std::lround(m_center.y() - side / 2.0)), 0, m_picture.height() - side);
    edits.crop = QRect(x, y, side, side);
    return edits;
}

void AvatarCropView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frame changed size: keep the zoom, not the scale.
    const QSize old = event->oldSize();
    if (isReady() && old.isValid() && !old.isEmpty()) {
        // Repeats the formula of frameRect() for the old size, so the two must change together. A
        // frame growing from 100 to 150 takes a scale of 0.5 to 0.75, the same zoom. A first
        // resize has no valid old size and starts at the cover scale.
        const double oldSide = std::max(16.0, std::min(old.width(), old.height()) - 2.0 * kFrameInset);
        m_scale *= frameRect().width() / oldSide;
    } else if (isReady()) {
        m_scale = coverScale();
    }
    clampState();
}

void AvatarCropView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    if (m_picture.isNull()) {
        return;
    }
    p.save();
    p.setTransform(pictureToView());
    p.drawImage(QPointF(0, 0), m_picture);
    p.restore();

    const QRectF frame = frameRect();
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    outside.addRect(frame);
    // The frame lies inside both rectangles, so the odd-even rule leaves it out and only the
    // surroundings are darkened.
    outside.setFillRule(Qt::OddEvenFill);
    p.fillPath(outside, QColor(0, 0, 0, 140));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);

    // Corner marks in the theme colour.
    const double arm = std::min(24.0, frame.width() / 4);
    QPen corner(ToolkitTheme::color(ToolkitTheme::scheme().primary), 4);
    corner.setCapStyle(Qt::SquareCap);
    p.setPen(corner);
    const QPointF corners[4] = { frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft() };
    // For each corner, clockwise from the top left, the two directions that run along the frame's
    // edges away from it.
    const QPointF along[4] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    const QPointF across[4] = { { 0, 1 }, { -1, 0 }, { 0, -1 }, { 1, 0 } };
    for (int i = 0; i < 4; ++i) {
        p.drawLine(corners[i], corners[i] + along[i] * arm);
        p.drawLine(corners[i], corners[i] + across[i] * arm);
    }
    if (hasFocus()) {
        QPen ring(ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon), 2, Qt::DashLine);
        p.setPen(ring);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void AvatarCropView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void AvatarCropView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom) {
        return;
    }
    const QPointF now = event->position();
    panBy(now - *m_dragFrom);
    // Each move pans by the step since the last one, so after a drag past the limit the picture
    // follows again as soon as the pointer turns back.
    m_dragFrom = now;
}

void AvatarCropView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        setCursor(Qt::OpenHandCursor);
    }
}

void AvatarCropView::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 per wheel notch. Two notches zoom by 1.25² = 1.5625, one notch back by 0.8,
    // and finer devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        zoomBy(std::pow(kCropKeyZoom, steps), event->position());
    }
    event->accept();
}

void AvatarCropView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        panBy(QPointF(-kCropKeyStep, 0));
        break;
    case Qt::Key_Right:
        panBy(QPointF(kCropKeyStep, 0));
        break;
    case Qt::Key_Up:
        panBy(QPointF(0, -kCropKeyStep));
        break;
    case Qt::Key_Down:
        panBy(QPointF(0, kCropKeyStep));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(kCropKeyZoom);
        break;
    case Qt::Key_Minus:
        zoomBy(1 / kCropKeyZoom);
        break;
    case Qt::Key_L:
        rotateLeft();
        break;
    case Qt::Key_R:
        rotateRight();
        break;
    case Qt::Key_F:
        flip();
        break;
    case Qt::Key_0:
        reset();
        break;
    default:
        // Keys not used here go to the base class, and the return skips accept(), so they can
        // still reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace tarnwick
