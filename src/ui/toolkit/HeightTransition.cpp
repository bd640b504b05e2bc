/*
 * Animates a widget's height by fixing it anew on each frame. runFrom starts a change, apply sets
 * height and opacity for a progress from 0 to 1, and release undoes both. The natural end,
 * finish() and stop() all go through release, so the layout gets the height back in each case.
 */
#include "ui/toolkit/HeightTransition.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace tarnwick {

HeightTransition::HeightTransition(QWidget *target, int durationMs)
    : QObject(target)
    , m_target(target)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &v) { apply(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Released before the signal, so that receivers already find the height limits lifted.
        release();
        Q_EMIT finished();
    });
}

int HeightTransition::naturalHeight() const
{
    const int h = m_target->hasHeightForWidth() && m_target->width() > 0
        ? m_target->heightForWidth(m_target->width())
        : m_target->sizeHint().height();
    return std::max(h, m_target->minimumSizeHint().height());
}

bool HeightTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void HeightTransition::stop()
{
    m_animation->stop();
    release();
}

void HeightTransition::finish()
{
    if (isRunning()) {
        // Reaching the duration makes the animation report its last value and then finish by
        // itself, which runs the same release and signal as a normal end.
        m_animation->setCurrentTime(m_animation->duration());
    }
}

void HeightTransition::runFrom(int fromHeight, QWidget *fadeIn)
{
    // Comes before the early return, so a change still running is released even when no new one
    // starts.
    stop();
    if (!m_target->isVisible() || (fromHeight == endHeight() && !fadeIn)) {
        return;
    }
    m_from = fromHeight;
    m_fading = fadeIn;
    if (fadeIn) {
        // The widget owns its effect: setting it replaces any effect the child had, and clearing
        // it in release deletes it.
        auto *effect = new QGraphicsOpacityEffect(fadeIn);
        effect->setOpacity(0.0);
        fadeIn->setGraphicsEffect(effect);
    }
    // Fixes the starting height at once, before the animation's first step, so the new full height
    // does not flash up.
    apply(0.0);
    m_animation->start();
}

void HeightTransition::apply(double t)
{
    // The end is read again each frame: rows that arrive during the change move it.
    const int to = endHeight();
    // From 100 to 300, an eased progress of 0.25 gives 150.
    m_target->setFixedHeight(qRound(m_from + (to - m_from) * t));
    if (m_fading) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_fading->graphicsEffect())) {
            effect->setOpacity(t);
        }
    }
}

void HeightTransition::release()
{
    // Resets to Qt's defaults, not to earlier values, so height limits set on the target
    // beforehand do not survive a change.
    m_target->setMinimumHeight(0);
    m_target->setMaximumHeight(QWIDGETSIZE_MAX);
    if (m_fading) {
        m_fading->setGraphicsEffect(nullptr);
        m_fading = nullptr;
    }
}

} // namespace tarnwick
