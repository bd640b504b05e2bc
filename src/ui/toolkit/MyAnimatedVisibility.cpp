#include "ui/toolkit/MyAnimatedVisibility.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <algorithm>

namespace tarnwick {

MyAnimatedVisibility::MyAnimatedVisibility(QWidget *child, bool visible, int durationMs, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_animation(new QVariantAnimation(this))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_shown(visible)
    , m_value(visible ? 1 : 0)
{
    child->setParent(this);
    child->setGraphicsEffect(m_opacity);
    m_animation->setDuration(durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &v) { apply(v.toDouble()); });
    apply(m_value);
}

void MyAnimatedVisibility::setShown(bool shown, bool animate)
{
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    m_animation->stop();
    if (!animate) {
        apply(shown ? 1.0 : 0.0);
        return;
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    setVisible(true);
    m_animation->start();
}

void MyAnimatedVisibility::setCurves(const QEasingCurve &size, const QEasingCurve &opacity)
{
    m_sizeCurve = size;
    m_opacityCurve = opacity;
    apply(m_value);
}

void MyAnimatedVisibility::apply(double value)
{
    m_value = value;
    const double size = m_sizeCurve.valueForProgress(value);
    m_opacity->setOpacity(m_opacityCurve.valueForProgress(value));
    m_opacity->setEnabled(value < 1);
    const int full = fullHeight();
    if (value >= 1) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedHeight(qRound(full * size));
    }
    // Growing, it is there from the start (at no height); shrinking, until it has no height left.
    setVisible(value > 0 || m_shown);
    updateGeometry();
}

int MyAnimatedVisibility::fullHeight() const
{
    const int h = m_child->hasHeightForWidth() && width() > 0 ? m_child->heightForWidth(width())
                                                              : m_child->sizeHint().height();
    return std::clamp(h, m_child->minimumHeight(), m_child->maximumHeight());
}

QSize MyAnimatedVisibility::sizeHint() const
{
    QSize hint = m_child->sizeHint().expandedTo(m_child->minimumSize());
    hint.setHeight(qRound(hint.height() * m_sizeCurve.valueForProgress(m_value)));
    return hint;
}

bool MyAnimatedVisibility::hasHeightForWidth() const
{
    return m_child->hasHeightForWidth();
}

int MyAnimatedVisibility::heightForWidth(int width) const
{
    const int full = std::clamp(m_child->heightForWidth(width), m_child->minimumHeight(), m_child->maximumHeight());
    return qRound(full * m_sizeCurve.valueForProgress(m_value));
}

QSize MyAnimatedVisibility::minimumSizeHint() const
{
    return QSize(0, 0);
}

bool MyAnimatedVisibility::event(QEvent *event)
{
    // The child asks for another size (its content changed): the layout around this widget is
    // asked again, so the child is neither cut off nor given room it no longer fills.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        m_child->setGeometry(0, 0, width(), std::max(fullHeight(), height()));
    }
    return QWidget::event(event);
}

void MyAnimatedVisibility::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The child keeps its full height and is cut off at the bottom while growing.
    m_child->setGeometry(0, 0, width(), std::max(fullHeight(), height()));
}

} // namespace tarnwick
