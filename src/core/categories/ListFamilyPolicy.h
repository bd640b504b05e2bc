#pragma once

#include <QString>

#include <optional>

namespace tarnwick {

// Which places of the category tree items may move between. The personal family is every
// category whose root is not shared, and the inbox; each shared root with everything below it
// is a family of its own. Moves stay inside a family. Pure; both the task service (moving
// items) and the category service (re-parenting categories) feed it the roots they resolved.
enum class ListFamilyKind { nonShared, shared };

struct ListFamily
{
    ListFamilyKind kind = ListFamilyKind::nonShared;
    // The shared root's category id; empty for the personal family.
    QString sharedRootId;

    bool operator==(const ListFamily &) const = default;
};

enum class ListFamilyMoveDenyReason { nonSharedToShared, sharedToNonSharedOrInbox, sharedToOtherShared };

struct ListFamilyMoveDecision
{
    bool allowed = true;
    std::optional<ListFamilyMoveDenyReason> reason;

    static ListFamilyMoveDecision allow() { return {}; }
    static ListFamilyMoveDecision deny(ListFamilyMoveDenyReason why) { return { false, why }; }
    bool operator==(const ListFamilyMoveDecision &) const = default;
};

// The family of a root: personal for an empty root id or a root that is not shared.
ListFamily classify(bool rootIsShared, const QString &rootId);

// Shared source: to the inbox or a personal place is refused (sharedToNonSharedOrInbox), to
// another shared family too (sharedToOtherShared). Personal source: into a shared family is
// refused (nonSharedToShared). The checks run in this order.
ListFamilyMoveDecision decideCoreDataCategoryChange(
    const ListFamily &source, const ListFamily &target, bool targetIsInbox);

ListFamilyMoveDecision decideCoreDataCategoryChangeByRoots(bool sourceRootIsShared,
    const QString &sourceRootId, bool targetIsInbox, bool targetRootIsShared, const QString &targetRootId);

// The error toast of a refused move ("不支持移动到目标清单" without a reason).
QString listFamilyDenyText(std::optional<ListFamilyMoveDenyReason> reason);

} // namespace tarnwick
