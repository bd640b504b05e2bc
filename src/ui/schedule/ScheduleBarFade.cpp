/*
 * Fades a widget in and out by driving an opacity effect from an animation. setShown() records the
 * wanted state and starts the run, apply() sets each step, and the end of the run settles
 * visibility.
 */
#include "ui/schedule/ScheduleBarFade.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

namespace tarnwick {

ScheduleBarFade::ScheduleBarFade(QWidget *target)
    : QObject(target)
    , m_target(target)
    , m_effect(new QGraphicsOpacityEffect(target))
    , m_animation(new QVariantAnimation(this))
    , m_shown(!target->isHidden())
{
    m_effect->setEnabled(false);
    target->setGraphicsEffect(m_effect);
    m_animation->setDuration(kDurationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Gone only once faded out: the controls after it keep their places meanwhile.
        m_target->setVisible(m_shown);
        m_effect->setEnabled(false);
    });
}

void ScheduleBarFade::setShown(bool shown, bool animate)
{
    // The same state again is ignored, unless a call without animation has to cut a running fade
    // short.
    if (shown == m_shown && (animate || m_animation->state() != QAbstractAnimation::Running)) {
        return;
    }
    m_shown = shown;
    // A fade reversed halfway goes on from its current opacity, say 0.4, instead of jumping.
    const double from = m_animation->state() == QAbstractAnimation::Running ? m_animation->currentValue().toDouble()
        : m_target->isHidden()                                            ? 0.0
                                                                          : 1.0;
    // Stopping does not emit finished, so the branch below settles effect and visibility itself.
    m_animation->stop();
    if (!animate) {
        m_effect->setEnabled(false);
        m_target->setVisible(shown);
        return;
    }
    m_animation->setStartValue(from);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    apply(from);
    m_target->setVisible(true);
    m_animation->start();
}

void ScheduleBarFade::apply(double opacity)
{
    m_effect->setOpacity(opacity);
    m_effect->setEnabled(opacity < 1.0);
}

} // namespace tarnwick
