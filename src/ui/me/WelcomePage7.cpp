/*
 * Offers ready-made categories and keeps their marks in m_entries, which is what confirming hands
 * over. Entry i and card i belong together: the constructor adds the cards in entry order, and
 * toggle relies on that to find the card.
 */
#include "ui/me/WelcomePage7.h"

#include "core/base/ProviderContainer.h"
#include "core/me/WelcomeGridRule.h"
#include "core/me/WelcomeSamples.h"
#include "core/me/WelcomeState.h"
#include "ui/me/CategoryExampleWidget.h"
#include "ui/me/WelcomeCardGrid.h"

namespace tarnwick {

WelcomePage7::WelcomePage7(QWidget *parent)
    : WelcomeChoicePage(QStringLiteral("我们为您提供了一些常用分类"),
        QStringLiteral("您可以从我们提供的分类里选择一些您可能需要用到的。"),
        new WelcomeCardGrid(WelcomeGridRule::kCategoryCell, &WelcomeGridRule::categoryCellHeight), parent)
    , m_entries(CategorySelect::offered())
{
    setObjectName(QStringLiteral("WelcomePage7"));
    for (int i = 0; i < m_entries.size(); ++i) {
        grid()->addCard(new CategoryExampleWidget(m_entries.at(i), [this, i] { toggle(i); }));
    }
}

void WelcomePage7::toggle(int index)
{
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    // The entry is replaced by a copy with the opposite mark, then passed to the card so that both
    // agree. The cast holds because this page adds no other kind of card.
    m_entries[index] = m_entries.at(index).copyWith(!m_entries.at(index).selected);
    static_cast<CategoryExampleWidget *>(grid()->cards().at(index))->setEntry(m_entries.at(index));
}

void WelcomePage7::onSkip()
{
    globalProviderContainer().read(welcomeStateProvider).setPageDone(7);
}

// The whole list goes over, unmarked entries included, each carrying its own mark.
void WelcomePage7::onConfirm()
{
    // Started, not awaited: the next page shows at once while the categories are stored.
    WelcomeSamples::addCategories(m_entries);
    globalProviderContainer().read(welcomeStateProvider).setPageDone(7);
}

} // namespace tarnwick
