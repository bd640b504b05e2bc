#pragma once

#include "core/base/ProviderContainer.h"
#include "core/categories/CategoryService.h"

#include <QCoroTask>

namespace tarnwick {

// What pages call to change categories. Each operation awaits one CategoryService call and adds
// no rule of its own.
class CategoryOperations
{
public:
    explicit CategoryOperations(CategoryService &service)
        : m_service(service)
    {
    }

    QCoro::Task<void> add(CategoryEntity category);
    QCoro::Task<void> update(CategoryEntity category);
    QCoro::Task<void> changeExpanded(CategoryEntity category, bool expanded, bool refreshStream = true);
    QCoro::Task<void> pinToTop(CategoryEntity category, bool top);
    QCoro::Task<void> deleteWithSubAndTodo(CategoryWithSub node);
    QCoro::Task<void> queryAndDeleteWithSubAndTodo(CategoryEntity category);
    QCoro::Task<CategoryMoveResult> reorder(QList<TreeNode> rows, int newIndex, int oldIndex);
    QCoro::Task<bool> reorderTop(QList<CategoryEntity> pinned, int newIndex, int oldIndex);
    QCoro::Task<CategoryMoveResult> changeParent(TreeNode node, TreeNode target);

private:
    CategoryService &m_service;
};

// The one CategoryOperations over CategoryService::instance(); it holds no state of its own.
inline const Provider<CategoryOperations> categoryOperationsProvider { [](ProviderContainer &) {
    return std::make_unique<CategoryOperations>(CategoryService::instance());
} };

} // namespace tarnwick
