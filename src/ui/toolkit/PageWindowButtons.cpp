#include "ui/toolkit/PageWindowButtons.h"

#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/RealWindowButtons.h"

#include <QEvent>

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
    if (m_column == Column::right) {
        return open;
    }
    // An item left open after its drawer was dismissed, or in a window made narrow, has no
    // column to the right of this one.
    return !open || !Responsive::isLarge(this);
}

void PageWindowButtons::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_window != window()) {
        if (m_window) {
            m_window->removeEventFilter(this);
        }
        m_window = window();
        m_window->installEventFilter(this);
    }
    refresh();
}

bool PageWindowButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void PageWindowButtons::refresh()
{
    setFixedSize(showsButtons() ? RealWindowButtons::kSize : QSize(0, 0));
}

} // namespace tarnwick
