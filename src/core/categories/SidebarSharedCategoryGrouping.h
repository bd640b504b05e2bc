#pragma once

#include "core/categories/TreeNode.h"

#include <QHash>

namespace tarnwick {

// The side panel's three sections of root categories, each in the order given.
struct SidebarSharedCategoryGroupingResult
{
    // Own roots without active members.
    QList<TreeNode> personalRoots;
    // Own roots with at least one active member.
    QList<TreeNode> mySharedRoots;
    // Roots created by another account.
    QList<TreeNode> sharedToMeRoots;
};

// Sorts the roots by creator and active members. A root without a recorded creator (ownerId
// below 1) was made on this device and is the user's own: new roots carry no creator until
// their first download fills it in, and must not show as shared to the user meanwhile.
SidebarSharedCategoryGroupingResult groupRootCategoryNodesForSidebar(
    qint64 userId, const QHash<QString, qint64> &activeMemberCounts, const QList<TreeNode> &roots);

} // namespace tarnwick
