/*
 * Decides whether an item may move between two places of the category tree. The variant taking
 * roots turns each side into a family with classify(), decideCoreDataCategoryChange() compares the
 * two, and listFamilyDenyText() words a refusal. No root is looked up here, so callers must
 * resolve both beforehand.
 */
#include "core/categories/ListFamilyPolicy.h"

namespace tarnwick {

ListFamily classify(bool rootIsShared, const QString &rootId)
{
    // The shared flag with an empty id still gives the personal family, so a shared family from
    // here has an id to compare.
    if (rootId.isEmpty() || !rootIsShared) {
        return {};
    }
    return { ListFamilyKind::shared, rootId };
}

ListFamilyMoveDecision decideCoreDataCategoryChange(
    const ListFamily &source, const ListFamily &target, bool targetIsInbox)
{
    if (source.kind == ListFamilyKind::shared) {
        if (targetIsInbox || target.kind == ListFamilyKind::nonShared) {
            return ListFamilyMoveDecision::deny(ListFamilyMoveDenyReason::sharedToNonSharedOrInbox);
        }
        // Both sides are shared by now, so the root ids decide: r1 to r1 is allowed, r1 to r2
        // refused.
        if (source.sharedRootId != target.sharedRootId) {
            return ListFamilyMoveDecision::deny(ListFamilyMoveDenyReason::sharedToOtherShared);
        }
        return ListFamilyMoveDecision::allow();
    }
    // For a personal source only the target's kind counts; targetIsInbox is not read on this path.
    if (target.kind == ListFamilyKind::shared) {
        return ListFamilyMoveDecision::deny(ListFamilyMoveDenyReason::nonSharedToShared);
    }
    return ListFamilyMoveDecision::allow();
}

ListFamilyMoveDecision decideCoreDataCategoryChangeByRoots(bool sourceRootIsShared,
    const QString &sourceRootId, bool targetIsInbox, bool targetRootIsShared, const QString &targetRootId)
{
    return decideCoreDataCategoryChange(classify(sourceRootIsShared, sourceRootId),
        classify(targetRootIsShared, targetRootId), targetIsInbox);
}

QString listFamilyDenyText(std::optional<ListFamilyMoveDenyReason> reason)
{
    if (!reason) {
        return QStringLiteral("不支持移动到目标清单");
    }
    switch (*reason) {
    case ListFamilyMoveDenyReason::nonSharedToShared:
        return QStringLiteral("不支持从非共享清单移动到共享清单");
    case ListFamilyMoveDenyReason::sharedToNonSharedOrInbox:
        return QStringLiteral("不支持将共享清单内容移动到非共享清单或收集箱");
    case ListFamilyMoveDenyReason::sharedToOtherShared:
        return QStringLiteral("不支持在不同共享清单之间移动");
    }
    return QStringLiteral("不支持移动到目标清单");
}

} // namespace tarnwick
