#include "ui/shell/DetailPage.h"

#include "core/detail/DetailState.h"
#include "ui/shell/RouteTable.h"

#include <QVBoxLayout>

namespace tarnwick {

DetailPage::DetailPage(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto &c = globalProviderContainer();
    connect(&c.read(currentTodoIndexIdProvider), &NotifierBase::changed, this, &DetailPage::rebuild);
    connect(&c.read(currentDetailTypeProvider), &NotifierBase::changed, this, &DetailPage::rebuild);
}

void DetailPage::showEvent(QShowEvent *event)
{
    rebuild();
    QWidget::showEvent(event);
}

void DetailPage::rebuild()
{
    if (!m_content && !isVisible()) {
        return;
    }
    auto &c = globalProviderContainer();
    const qint64 type = c.read(currentDetailTypeProvider).value();
    // The page of a kind follows the open item itself (and shows its own hint when none is
    // open), so it is built again only when the kind changes: its editing state survives
    // moving from one item to the next.
    if (m_content && type == m_shownType) {
        return;
    }
    m_shownType = type;
    delete m_content.data();
    const QString name = type == 2 ? QStringLiteral("memodetailpage")
                         : type == 3 ? QStringLiteral("notedetailpage")
                                     : QStringLiteral("taskdetailpage");
    for (const RouteDef &r : RouteTable::routes()) {
        if (r.name == name) {
            m_content = r.build(RouteArgs {});
            break;
        }
    }
    if (m_content) {
        m_layout->addWidget(m_content);
        if (isVisible()) {
            // With the pane, not an event later.
            m_content->show();
        }
    }
}

} // namespace tarnwick
