/*
 * Opens, steps back from and closes items by writing the shared id and type providers, and pops
 * the top route when it holds the page.
 */
#include "ui/detail/DetailNavigation.h"

#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "ui/shell/Navigator.h"

#include <QWidget>

namespace tarnwick {

void DetailNavigation::open(const QString &todoIndexId, qint64 type)
{
    // The type goes first, so whoever reacts to the new id already reads the matching type.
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
    if (isInRoute(page)) {
        Navigator::root()->pop();
    }
}

bool DetailNavigation::isInRoute(QWidget *page)
{
    Navigator *nav = Navigator::root();
    return page && nav && nav->depth() > 1 && nav->currentPage() && nav->currentPage()->isAncestorOf(page);
}

void DetailNavigation::back(QWidget *page)
{
    auto &current = globalProviderContainer().read(currentTodoIndexIdProvider);
    // Read before the pop: with A then B open the size is 2, so back returns to A and the route
    // stays.
    const bool first = current.history().size() <= 1;
    current.pop();
    if (first) {
        closeRoute(page);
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
