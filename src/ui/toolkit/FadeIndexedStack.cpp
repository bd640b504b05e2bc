#include "ui/toolkit/FadeIndexedStack.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>

namespace tarnwick {

FadeIndexedStack::FadeIndexedStack(std::vector<Builder> builders, int durationMs, QWidget *parent)
    : QWidget(parent)
    , m_builders(std::move(builders))
    , m_pages(m_builders.size(), nullptr)
    , m_stack(new QStackedLayout(this))
    , m_effect(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_effect, "opacity", this))
    , m_fadeEnd(new QTimer(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_effect->setOpacity(1.0);
    m_effect->setEnabled(false);
    setGraphicsEffect(m_effect);
    m_fade->setDuration(durationMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The effect renders offscreen; it is only on while fading.
    connect(m_fade, &QPropertyAnimation::finished, this, &FadeIndexedStack::endFade);
    // On a real X server the fade of a stack built during the start was seen to stay at its
    // first frame (running, at time 0), leaving the pages transparent over an unpainted area
    // until something else repainted them. The fade ends at its time whatever the animation does.
    m_fadeEnd->setSingleShot(true);
    m_fadeEnd->setInterval(durationMs + 50);
    connect(m_fadeEnd, &QTimer::timeout, this, &FadeIndexedStack::endFade);
}

void FadeIndexedStack::setIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(m_builders.size()) || index == m_index) {
        return;
    }
    m_index = index;
    auto &page = m_pages[static_cast<size_t>(index)];
    if (!page) {
        page = m_builders[static_cast<size_t>(index)]();
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
    if (isVisible()) {
        startFade();
    } else {
        m_fadePending = true;
    }
}

void FadeIndexedStack::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_fadePending) {
        startFade();
    }
}

void FadeIndexedStack::startFade()
{
    // A stack built before its window is on screen fades in when it appears.
    m_fadePending = false;
    m_effect->setEnabled(true);
    m_fade->stop();
    m_fade->start();
    m_fadeEnd->start();
}

void FadeIndexedStack::endFade()
{
    m_fadeEnd->stop();
    if (m_fade->state() != QAbstractAnimation::Stopped) {
        m_fade->stop();
    }
    m_effect->setOpacity(1.0);
    m_effect->setEnabled(false);
}

QWidget *FadeIndexedStack::page(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(index)]
                                                                  : nullptr;
}

} // namespace tarnwick
