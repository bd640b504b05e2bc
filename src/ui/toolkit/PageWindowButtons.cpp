#include "ui/toolkit/PageWindowButtons.h"

#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "ui/toolkit/RealWindowButtons.h"

namespace tarnwick {

PageWindowButtons::PageWindowButtons(Column column, QWidget *parent)
    : QWidget(parent)
    , m_column(column)
{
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
    setFixedSize(showsButtons() ? RealWindowButtons::kSize : QSize(0, 0));
}

} // namespace tarnwick
