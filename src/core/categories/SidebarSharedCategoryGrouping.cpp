/*
 * Splits root nodes into three sections in one pass that keeps their order. The creator is tested
 * before the member count, so another account's root lands in sharedToMeRoots however many members
 * it has.
 */
#include "core/categories/SidebarSharedCategoryGrouping.h"

namespace tarnwick {

SidebarSharedCategoryGroupingResult groupRootCategoryNodesForSidebar(
    qint64 userId, const QHash<QString, qint64> &activeMemberCounts, const QList<TreeNode> &roots)
{
    SidebarSharedCategoryGroupingResult result;
    for (const TreeNode &node : roots) {
        const CategoryEntity *category = node.category();
        // For user 7, an ownerId of 0 becomes 7 and the root counts as own; so does a node without
        // a category.
        const qint64 owner = category && category->ownerId > 0 ? category->ownerId : userId;
        const QString id = category ? category->categoryIndexId : QString();
        if (owner != userId) {
            result.sharedToMeRoots.append(node);
        } else if (activeMemberCounts.value(id, 0) >= 1) {
            result.mySharedRoots.append(node);
        } else {
            result.personalRoots.append(node);
        }
    }
    return result;
}

} // namespace tarnwick
