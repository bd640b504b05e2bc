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
    // column to the right of this one; nor has a page pushed over the whole workspace (search
    // opened from the list while an item is open) or a workspace page without a detail column.
    return !open || !Responsive::isLarge(this) || !detailColumnBeside();
}

bool PageWindowButtons::detailColumnBeside() const
{
    const QWidget *bar = parentWidget();
    if (!bar) {
        return false;
    }
    const int right = bar->mapTo(window(), QPoint(bar->width(), 0)).x();
    for (const RightPageWindowButtons *other : window()->findChildren<RightPageWindowButtons *>()) {
        const QWidget *detailBar = other->parentWidget();
        if (detailBar && detailBar->isVisible() && detailBar->mapTo(window(), QPoint(0, 0)).x() >= right) {
            return true;
        }
    }
    return false;
}

} // namespace tarnwick
