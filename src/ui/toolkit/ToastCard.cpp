/*
 * Builds a message card, paints its progress bar and moves it in, around and out of the window.
 * The presenter sets the position through moveTo(), which stores it in m_target; dragging offsets
 * the card from there and a short drag returns to it. The close button and a long enough swipe
 * just emit dismissRequested(), and the presenter answers by calling leave(). From then on
 * m_leaving blocks dragging and a second exit, and the card deletes itself once it has slid out.
 */
#include "ui/toolkit/ToastCard.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
constexpr int kProgressHeight = 3;
// Horizontal distance in pixels, in either direction, from which a drag counts as a swipe.
constexpr int kSwipeDistance = 80;

HarmonyRectangleBorder shapeOf(ToastType type)
{
    // Information cards are rounded at the top only, the others all round.
    return type == ToastType::info ? HarmonyRectangleBorder(HarmonyRectangleBorder::Radii { 8, 8, 0, 0 })
                                   : HarmonyRectangleBorder(5);
}

QString iconOf(ToastType type)
{
    switch (type) {
    case ToastType::info:
        return QStringLiteral("info");
    case ToastType::success:
        return QStringLiteral("success");
    case ToastType::warning:
        return QStringLiteral("warning");
    case ToastType::error:
        return QStringLiteral("error");
    }
    return QString();
}
} // namespace

QString ToastCard::titleOf(ToastType type)
{
    switch (type) {
    case ToastType::info:
        return QStringLiteral("提示");
    case ToastType::success:
        return QStringLiteral("成功");
    case ToastType::warning:
        return QStringLiteral("警告");
    case ToastType::error:
        return QStringLiteral("错误");
    }
    return QString();
}

QColor ToastCard::colorOf(ToastType type)
{
    const ToastColors &c = TT::data().toastColors;
    switch (type) {
    case ToastType::info:
        return TT::color(c.info);
    case ToastType::success:
        return TT::color(c.success);
    case ToastType::warning:
    case ToastType::error:
        // A warning is drawn as an error card with the warning sign.
        return TT::color(c.error);
    }
    return TT::color(c.info);
}

// Unlike colorOf(), these are fixed values, so the bar looks the same under every theme.
QColor ToastCard::progressColorOf(ToastType type)
{
    switch (type) {
    case ToastType::info:
        return QColor::fromRgba(0xFF0066FF);
    case ToastType::success:
        return QColor::fromRgba(0xFF01CB67);
    case ToastType::warning:
    case ToastType::error:
        return QColor::fromRgba(0xFFFE355C);
    }
    return QColor::fromRgba(0xFF0066FF);
}

ToastCard::ToastCard(ToastType type, const QString &message, ToastCorner corner, QWidget *parent)
    : SurfaceFrame(
        shapeOf(type), [] { return TT::color(TT::scheme().surface); }, parent)
    , m_type(type)
    , m_message(message)
    , m_corner(corner)
    , m_progress(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("toastCard"));
    if (type == ToastType::info) {
        setShadow(TT::color(TT::scheme().onSurface, 0.1), 9, QPointF(0, 4));
    } else {
        // A faint outline keeps the card apart from a page of the same colour.
        setBorder(HarmonyRectangleBorder(
            HarmonyRectangleBorder::Radii { 5, 5, 5, 5 }, QPen(TT::color(TT::scheme().outlineVariant), 1)));
    }
    auto *row = new QHBoxLayout(this);
    // The bottom margin is 12 + 3 = 15, which keeps the content above the progress bar painted
    // along the edge.
    row->setContentsMargins(16, 12, 8, 12 + kProgressHeight);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("toastIcon"));
    TT::follow(icon, [icon, type] {
        icon->setPixmap(IconUtil::pixmap(iconOf(type), colorOf(type), 24, icon->devicePixelRatioF()));
    });
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel *title = TT::label(
        titleOf(type), &ThemeData::titleSmall, [] { return TT::color(TT::scheme().onSurface); }, this, 700);
    title->setObjectName(QStringLiteral("toastTitle"));
    column->addWidget(title);
    QLabel *body = TT::label(
        message, &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().onSurfaceVariant); }, this);
    body->setObjectName(QStringLiteral("toastMessage"));
    // A label without text interaction lets mouse events through to the card, so a swipe can start
    // on the message.
    body->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(body, 1, Qt::AlignTop);
    row->addLayout(column, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("关闭"));
    close->setFixedSize(24, 24);
    TT::follow(close, [close] {
        close->setIcon(IconUtil::icon(QStringLiteral("close"), TT::color(TT::scheme().onSurfaceVariant), 16));
    });
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 12px; }"));
    connect(close, &QToolButton::clicked, this, &ToastCard::dismissRequested);
    row->addWidget(close, 0, Qt::AlignTop);

    m_progress->setObjectName(QStringLiteral("toastProgress"));
    m_progress->setStartValue(0.0);
    m_progress->setEndValue(1.0);
    m_progress->setDuration(kLifeMs);
    connect(m_progress, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_done = v.toDouble();
        // Just the bar's strip changes with the progress, so the rest of the card is not repainted
        // on each tick.
        update(0, height() - kProgressHeight, width(), kProgressHeight);
    });
    // This animation drives the drawing alone. The card is ended by a separate timer in
    // ToastPresenter::showToast() that also runs for kLifeMs, so the two durations must stay
    // equal.
    m_progress->start();
}

QString ToastCard::title() const
{
    return titleOf(m_type);
}

int ToastCard::neededHeight() const
{
    // Computed for the fixed card width rather than the current one, because the presenter asks
    // before moveTo() has given a new card its size.
    return layout()->totalHeightForWidth(static_cast<int>(ToastGeometry::kWidth));
}

void ToastCard::paintEvent(QPaintEvent *event)
{
    SurfaceFrame::paintEvent(event);
    QPainter p(this);
    const QRectF bar(0, height() - kProgressHeight, width(), kProgressHeight);
    p.fillRect(bar, progressTrackColor());
    // The elapsed part covers the track from the left: with m_done at 0.25, a bar 320 px wide is
    // filled for 80 px.
    p.fillRect(QRectF(bar.topLeft(), QSizeF(bar.width() * m_done, bar.height())), progressColorOf(m_type));
}

void ToastCard::moveTo(const QRect &target, bool animate)
{
    m_target = target;
    resize(target.size());
    if (m_move) {
        // Two running animations would both write pos. The old one was started with
        // DeleteWhenStopped, so stopping it also disposes of it, and the QPointer then clears
        // itself.
        m_move->stop();
    }
    if (!animate) {
        move(target.topLeft());
        m_placed = true;
        return;
    }
    auto *move = new QPropertyAnimation(this, "pos", this);
    if (!m_placed) {
        // The first placement slides in from the corner's side.
        const int offscreen
            = ToastGeometry::isLeft(m_corner) ? -target.width() - 20 : parentWidget()->width() + 20;
        // this-> is required because the local animation named move hides QWidget::move(). Using
        // the target's y makes the slide purely horizontal.
        this->move(offscreen, target.y());
        move->setDuration(600);
        move->setEasingCurve(QEasingCurve::OutCubic);
    } else {
        move->setDuration(300);
        move->setEasingCurve(QEasingCurve::InOutCubic);
    }
    m_placed = true;
    // No start value is set, so Qt takes the position at start; a card interrupted halfway
    // continues from where it is.
    move->setEndValue(target.topLeft());
    move->start(QAbstractAnimation::DeleteWhenStopped);
    m_move = move;
}

void ToastCard::leave()
{
    if (m_leaving) {
        return;
    }
    // Set before the slide begins: ToastPresenter::cards() skips leaving cards, and the mouse
    // handlers stop moving them.
    m_leaving = true;
    if (m_move) {
        m_move->stop();
    }
    auto *out = new QPropertyAnimation(this, "pos", this);
    const int side = ToastGeometry::isLeft(m_corner) ? -width() - 20 : parentWidget()->width() + 20;
    out->setEndValue(QPoint(side, y()));
    out->setDuration(300);
    out->setEasingCurve(QEasingCurve::InCubic);
    // The card frees itself here, taking its child timer along, so holders need a guarded pointer
    // such as the presenter's QPointer list.
    connect(out, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    out->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Global coordinates are needed because the card moves under the pointer, which would
        // shift local ones during the drag.
        m_pressAt = event->globalPosition().toPoint();
    }
    // Accepting keeps the press from propagating to the parent widget.
    event->accept();
}

void ToastCard::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressAt && !m_leaving) {
        const int dx = event->globalPosition().toPoint().x() - m_pressAt->x();
        // The offset is the total distance since the press applied to m_target, so rounding cannot
        // add up and the card stays on its row.
        move(m_target.x() + dx, m_target.y());
    }
    event->accept();
}

void ToastCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressAt && !m_leaving) {
        const int dx = event->globalPosition().toPoint().x() - m_pressAt->x();
        // A dx of -80 or 80 dismisses; 79 puts the card back at its target.
        if (std::abs(dx) >= kSwipeDistance) {
            Q_EMIT dismissRequested();
        } else {
            move(m_target.topLeft());
        }
    }
    // Cleared on every release, even while leaving, so later moves are not taken for a drag.
    m_pressAt.reset();
    event->accept();
}

} // namespace tarnwick
