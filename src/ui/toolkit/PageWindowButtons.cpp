#include "ui/toolkit/PageWindowButtons.h"

#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "core/shell/WindowManager.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QBoxLayout>

namespace tarnwick {

PageWindowButtons::PageWindowButtons(Column column, QWidget *parent)
    : QWidget(parent)
    , m_column(column)
    , m_buttons(new RealWindowButtons(WindowManager::instance(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_buttons);
    connect(&globalProviderContainer().read(currentTodoIndexIdProvider), &NotifierBase::changed, this,
        &PageWindowButtons::refresh);
    refresh();
}

bool PageWindowButtons::showsButtons() const
{
    const bool open = !globalProviderContainer().read(currentTodoIndexIdProvider).value().isEmpty();
    return m_column == Column::center ? !open : open;
}

void PageWindowButtons::refresh()
{
    const bool show = showsButtons();
    m_buttons->setVisible(show);
    setFixedWidth(show ? m_buttons->width() : 0);
}

} // namespace tarnwick
