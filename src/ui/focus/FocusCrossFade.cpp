/*
 * Stacks child widgets in one box, shows one of them and cross-fades when another is chosen.
 * setCurrent() records the leaving and the arriving child and starts the animation, whose ticks
 * run through apply(); apply(1) ends the switch by hiding the leaving child. While both are
 * visible, the size hints cover both.
 */
#include "ui/focus/FocusCrossFade.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

namespace tarnwick {

namespace {
// A child at full opacity carries no effect, so it paints as any other widget does.
void fadeTo(QWidget *child, double opacity)
{
    // The widget owns its effect, so setting nullptr deletes it and a later fade creates a new
    // one.
    if (opacity >= 1) {
        child->setGraphicsEffect(nullptr);
    } else if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect())) {
        effect->setOpacity(opacity);
    } else {
        effect = new QGraphicsOpacityEffect(child);
        effect->setOpacity(opacity);
        child->setGraphicsEffect(effect);
    }
}
} // namespace

FocusCrossFade::FocusCrossFade(int durationMs, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , m_fade(new QVariantAnimation(this))
    , m_alignment(alignment)
{
    m_fade->setDuration(durationMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) { apply(t.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] { apply(1); });
}

void FocusCrossFade::addChild(QWidget *child)
{
    // setParent() hides the widget, so the first child has to be shown explicitly.
    child->setParent(this);
    child->installEventFilter(this);
    m_children.push_back(child);
    if (m_current < 0) {
        m_current = 0;
        child->show();
    } else {
        child->hide();
    }
    place(child);
    updateGeometry();
}

void FocusCrossFade::setCurrent(int index)
{
    if (index == m_current || index < 0 || index >= static_cast<int>(m_children.size())) {
        return;
    }
    // A fade under way is cut short: its leaving child goes at once.
    if (m_leaving >= 0) {
        // stop() before the end does not emit finished, so apply(1) completes the old switch by
        // hand. It must run before m_leaving is overwritten, or the earlier child would stay
        // visible.
        m_fade->stop();
        apply(1);
    }
    m_leaving = m_current;
    m_current = index;
    QWidget *child = m_children[static_cast<size_t>(index)];
    place(child);
    child->show();
    child->raise();
    updateGeometry();
    // With nothing on screen to fade, the switch completes at once.
    if (!isVisible()) {
        apply(1);
        return;
    }
    // Makes the new child transparent before the first tick, so it does not flash at full opacity.
    apply(0);
    m_fade->start();
}

void FocusCrossFade::apply(double t)
{
    QWidget *shown = m_children[static_cast<size_t>(m_current)];
    if (m_leaving >= 0) {
        QWidget *leaving = m_children[static_cast<size_t>(m_leaving)];
        if (t >= 1) {
            leaving->hide();
            // Drops the effect so that the child is opaque when it is next shown.
            fadeTo(leaving, 1);
            m_leaving = -1;
            updateGeometry();
        } else {
            fadeTo(leaving, 1 - t);
        }
    }
    fadeTo(shown, t);
}

QSize FocusCrossFade::sizeHint() const
{
    QSize hint = m_current >= 0 ? m_children[static_cast<size_t>(m_current)]->sizeHint() : QSize(0, 0);
    // Takes the larger of each dimension: 80x60 arriving and 100x40 leaving give 100x60.
    return m_leaving >= 0 ? hint.expandedTo(m_children[static_cast<size_t>(m_leaving)]->sizeHint()) : hint;
}

QSize FocusCrossFade::minimumSizeHint() const
{
    QSize hint = m_current >= 0 ? m_children[static_cast<size_t>(m_current)]->minimumSizeHint() : QSize(0, 0);
    return m_leaving >= 0 ? hint.expandedTo(m_children[static_cast<size_t>(m_leaving)]->minimumSizeHint()) : hint;
}

void FocusCrossFade::place(QWidget *child)
{
    if (!m_alignment) {
        child->setGeometry(rect());
        return;
    }
    // The minimum is applied last and wins over the box: a hint of 200x50 in a 120x80 box with
    // minimum 150x30 becomes 120x50, then 150x50.
    const QSize wanted = child->sizeHint().boundedTo(size()).expandedTo(child->minimumSizeHint());
    child->setGeometry(QStyle::alignedRect(layoutDirection(), m_alignment, wanted, rect()));
}

void FocusCrossFade::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *child : m_children) {
        place(child);
    }
}

bool FocusCrossFade::eventFilter(QObject *watched, QEvent *event)
{
    // A child that asks for another size (a button shown or hidden inside it) is placed anew,
    // and the box tells its own layout.
    if (event->type() == QEvent::LayoutRequest) {
        if (auto *child = qobject_cast<QWidget *>(watched)) {
            place(child);
            updateGeometry();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnwick
