#include "ui/toolkit/FadeIndexedStack.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>

namespace tarnwick {

FadeIndexedStack::FadeIndexedStack(std::vector<Builder> builders, int durationMs, QWidget *parent)
    : QWidget(parent)
    , m_builders(std::move(builders))
    , m_pages(m_builders.size(), nullptr)
    , m_stack(new QStackedLayout(this))
    , m_effect(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_effect, "opacity", this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_effect->setOpacity(1.0);
    m_effect->setEnabled(false);
    setGraphicsEffect(m_effect);
    m_fade->setDuration(durationMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The effect renders offscreen; it is only on while fading.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] { m_effect->setEnabled(false); });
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
    m_effect->setEnabled(true);
    m_fade->stop();
    m_fade->start();
}

QWidget *FadeIndexedStack::page(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(index)]
                                                                  : nullptr;
}

} // namespace tarnwick
