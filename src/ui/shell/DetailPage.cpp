#include "ui/shell/DetailPage.h"

#include "core/detail/DetailState.h"
#include "core/shell/Translations.h"
#include "ui/shell/RouteTable.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

DetailPage::DetailPage(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto &c = globalProviderContainer();
    connect(&c.read(currentTodoIndexIdProvider), &NotifierBase::changed, this, &DetailPage::rebuild);
    connect(&c.read(currentDetailTypeProvider), &NotifierBase::changed, this, &DetailPage::rebuild);
    rebuild();
}

void DetailPage::rebuild()
{
    auto &c = globalProviderContainer();
    const QString id = c.read(currentTodoIndexIdProvider).value();
    const qint64 type = c.read(currentDetailTypeProvider).value();
    if (m_content && id == m_shownId && type == m_shownType) {
        return;
    }
    m_shownId = id;
    m_shownType = type;
    delete m_content.data();
    if (id.isEmpty()) {
        auto *hint = new QLabel(type == 2 ? t().tapMemoForDetail : t().tapTaskForDetail, this);
        hint->setAlignment(Qt::AlignCenter);
        hint->setEnabled(false);
        m_content = hint;
    } else {
        const QString name = type == 2 ? QStringLiteral("memodetailpage")
                             : type == 3 ? QStringLiteral("notedetailpage")
                                         : QStringLiteral("taskdetailpage");
        for (const RouteDef &r : RouteTable::routes()) {
            if (r.name == name) {
                m_content = r.build(RouteArgs{{{QStringLiteral("todoIndexId"), id}}, {}});
                break;
            }
        }
    }
    if (m_content) {
        m_layout->addWidget(m_content);
    }
}

} // namespace tarnwick
