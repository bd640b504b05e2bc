#include "ui/toolkit/PageUtil.h"

#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"

#include <QDialog>
#include <QVBoxLayout>

namespace tarnwick {

void PageUtil::openPage(QWidget *context, const QString &routeName, const QMap<QString, QString> &params)
{
    Navigator *nav = Navigator::root();
    if (!nav) {
        return;
    }
    if (Responsive::isSmall(context ? context : nav)) {
        nav->pushNamed(routeName, params);
        return;
    }
    const RouteDef *route = nav->findByName(routeName);
    if (!route) {
        return;
    }
    auto *dialog = new QDialog(nav->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(route->build(RouteArgs { params, {} }));
    dialog->resize(560, 640);
    dialog->open();
}

} // namespace tarnwick
