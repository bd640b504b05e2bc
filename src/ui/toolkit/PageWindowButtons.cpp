#include "ui/toolkit/PageWindowButtons.h"

#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "ui/shell/Responsive.h"

namespace tarnwick {

PageWindowButtons::PageWindowButtons(Column column, QWidget *parent)
    : CaptionRoom(parent)
    , m_column(column)
{
    connect(&globalProviderContainer().read(currentTodoIndexIdProvider), &NotifierBase::changed, this,
        &PageWindowButtons::follow);
    follow();
}

bool PageWindowButtons::showsButtons() const
{
    const bool open = !globalProviderContainer().read(currentTodoIndexIdProvider).value().isEmpty();
    if (m_column == Column::right) {
        return open;
    }
    // An item left open after its drawer was dismissed, or in a window made narrow, has no
    // column to the right of this one.
    return !open || !Responsive::isLarge(this);
}

} // namespace tarnwick
