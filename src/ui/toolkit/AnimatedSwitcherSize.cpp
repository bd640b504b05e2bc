/*
 * Shows one child at a time and, when another replaces it, cross-fades the two while its own size
 * hint glides from the old size to the new. One animation value drives both opacities and the
 * hint. The replaced child stays alive until the fade ends or the next switch cuts it short.
 */
#include "ui/toolkit/AnimatedSwitcherSize.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
void setOpacity(QWidget *w, double opacity)
{
    if (!w) {
        return;
    }
    // Setting no effect deletes the old one, so a fully shown widget paints directly again.
    if (opacity >= 1) {
        w->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}
} // namespace

AnimatedSwitcherSize::AnimatedSwitcherSize(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(300);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        setOpacity(m_current, m_t);
        setOpacity(m_leaving, 1 - m_t);
        // Makes the parent layout read sizeHint() again at each step.
        updateGeometry();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        delete m_leaving.data();
        m_t = 1;
        setOpacity(m_current, 1);
        updateGeometry();
    });
}

void AnimatedSwitcherSize::setChild(QWidget *child, const QString &key)
{
    // The same key keeps the current child and deletes the new one, so the caller must not use the
    // passed pointer afterwards.
    if (m_current && key == m_key) {
        delete child;
        return;
    }
    m_animation->stop();
    // Stopping midway does not emit finished, so the child still fading out is deleted here.
    delete m_leaving.data();
    m_from = m_current ? size() : QSize(0, 0);
    m_leaving = m_current;
    m_current = child;
    m_key = key;
    child->setParent(this);
    child->show();
    place(child);
    // The first child has nothing to fade from and appears at once in full.
    if (!m_leaving) {
        m_t = 1;
        updateGeometry();
        return;
    }
    m_t = 0;
    setOpacity(child, 0);
    m_animation->start();
}

QSize AnimatedSwitcherSize::sizeHint() const
{
    const QSize to = m_current ? m_current->sizeHint() : QSize(0, 0);
    if (m_t >= 1) {
        return to;
    }
    // From 100 by 40 to 200 by 80, a value of 0.5 gives 150 by 60.
    return QSize(qRound(m_from.width() + (to.width() - m_from.width()) * m_t),
        qRound(m_from.height() + (to.height() - m_from.height()) * m_t));
}

void AnimatedSwitcherSize::place(QWidget *w)
{
    if (!w) {
        return;
    }
    const QSize s = w->sizeHint();
    // Centred across and aligned to the top; a child wider than this widget overhangs both sides,
    // so 160 in 100 starts at -30.
    w->setGeometry((width() - s.width()) / 2, 0, s.width(), s.height());
}

void AnimatedSwitcherSize::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(m_current);
    place(m_leaving);
}

} // namespace tarnwick
