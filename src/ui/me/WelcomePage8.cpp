/*
 * Offers ready-made tasks whose marks live in m_entries; a tap changes the entry first and then
 * the card that shows it. Cards are found by position, so they must stay in the order in which the
 * constructor adds them.
 */
#include "ui/me/WelcomePage8.h"

#include "core/base/ProviderContainer.h"
#include "core/me/WelcomeGridRule.h"
#include "core/me/WelcomeSamples.h"
#include "core/me/WelcomeState.h"
#include "ui/me/TodoExampleWidget.h"
#include "ui/me/WelcomeCardGrid.h"

namespace tarnwick {

WelcomePage8::WelcomePage8(QWidget *parent)
    : WelcomeChoicePage(QStringLiteral("我们为您提供了一些常用待办"),
        QStringLiteral("您可以从我们提供的待办里选择一些您可能需要用到的。"),
        new WelcomeCardGrid(WelcomeGridRule::kTaskCell, &WelcomeGridRule::taskCellHeight), parent)
    , m_entries(TodoSelect::offered())
{
    setObjectName(QStringLiteral("WelcomePage8"));
    for (int i = 0; i < m_entries.size(); ++i) {
        grid()->addCard(new TodoExampleWidget(m_entries.at(i), [this, i] { toggle(i); }));
    }
}

void WelcomePage8::toggle(int index)
{
    // An index outside the list is ignored, which also protects the lookup of the card below.
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    m_entries[index] = m_entries.at(index).copyWith(!m_entries.at(index).selected);
    // The card holds its own copy of the entry, so without this call it would go on painting the
    // old mark.
    static_cast<TodoExampleWidget *>(grid()->cards().at(index))->setEntry(m_entries.at(index));
}

void WelcomePage8::onSkip()
{
    globalProviderContainer().read(welcomeStateProvider).setPageDone(8);
}

void WelcomePage8::onConfirm()
{
    // Started, not awaited: the workspace shows at once while the tasks are stored.
    WelcomeSamples::addTasks(m_entries);
    globalProviderContainer().read(welcomeStateProvider).setPageDone(8);
}

} // namespace tarnwick
