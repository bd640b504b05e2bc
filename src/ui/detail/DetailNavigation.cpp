#include "ui/detail/DetailNavigation.h"

#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "ui/shell/Navigator.h"

#include <QWidget>

namespace tarnwick {

void DetailNavigation::open(const QString &todoIndexId, qint64 type)
{
    auto &c = globalProviderContainer();
    c.read(currentDetailTypeProvider).set(type);
    c.read(currentTodoIndexIdProvider).setCurrentTodoIndexId(todoIndexId);
}

void DetailNavigation::close(QWidget *page)
{
    globalProviderContainer().read(currentTodoIndexIdProvider).clear();
    closeRoute(page);
}

void DetailNavigation::closeRoute(QWidget *page)
{
    Navigator *nav = Navigator::root();
    if (page && nav && nav->depth() > 1 && nav->currentPage() && nav->currentPage()->isAncestorOf(page)) {
        nav->pop();
    }
}

QString DetailNavigation::currentId()
{
    return globalProviderContainer().read(currentTodoIndexIdProvider).value();
}

qint64 DetailNavigation::currentType()
{
    return globalProviderContainer().read(currentDetailTypeProvider).value();
}

} // namespace tarnwick
