/*
 * Passes category changes from the pages on to CategoryService and waits for each to finish.
 * Reordering and re-parenting hand the service's answer back, because the page has to react to a
 * refusal. The other operations drop the returned id or count, so there a refusal shows itself
 * just by the toast the service raises.
 */
#include "core/categories/CategoryOperations.h"

namespace tarnwick {

// Each call is made in a statement of its own before it is awaited: g++ 12 may destroy the
// by-value arguments of a coroutine called inside a co_await expression twice.

QCoro::Task<void> CategoryOperations::add(CategoryEntity category)
{
    QCoro::Task<qint64> task = m_service.insert(category);
    co_await task;
}

QCoro::Task<void> CategoryOperations::update(CategoryEntity category)
{
    QCoro::Task<int> task = m_service.update(category);
    co_await task;
}

QCoro::Task<void> CategoryOperations::changeExpanded(
    CategoryEntity category, bool expanded, bool refreshStream)
{
    QCoro::Task<int> task = m_service.changeExpanded(category, expanded, refreshStream);
    co_await task;
}

QCoro::Task<void> CategoryOperations::pinToTop(CategoryEntity category, bool top)
{
    QCoro::Task<int> task = m_service.pinToTop(category, top);
    co_await task;
}

QCoro::Task<void> CategoryOperations::deleteWithSubAndTodo(CategoryWithSub node)
{
    QCoro::Task<void> task = m_service.deleteWithSubAndTodo(node);
    co_await task;
}

QCoro::Task<void> CategoryOperations::queryAndDeleteWithSubAndTodo(CategoryEntity category)
{
    QCoro::Task<void> task = m_service.queryAndDeleteWithSubAndTodo(category);
    co_await task;
}

// The service raises no toast for a refused move; the caller gets the reason as a value and can
// show its toastText().
QCoro::Task<CategoryMoveResult> CategoryOperations::reorder(QList<TreeNode> rows, int newIndex, int oldIndex)
{
    QCoro::Task<CategoryMoveResult> task = m_service.reorder(rows, newIndex, oldIndex);
    co_return co_await task;
}

// False means that nothing was written: either an index was out of range, without a toast, or the
// right to write was missing, with one.
QCoro::Task<bool> CategoryOperations::reorderTop(QList<CategoryEntity> pinned, int newIndex, int oldIndex)
{
    QCoro::Task<bool> task = m_service.reorderTop(pinned, newIndex, oldIndex);
    co_return co_await task;
}

QCoro::Task<CategoryMoveResult> CategoryOperations::changeParent(TreeNode node, TreeNode target)
{
    QCoro::Task<CategoryMoveResult> task = m_service.changeParent(node, target);
    co_return co_await task;
}

} // namespace tarnwick
