#pragma once

#include "core/categories/CategoryMoveResult.h"
#include "core/categories/ListFamilyPolicy.h"
#include "core/categories/TreeNode.h"
#include "core/db/LiveQuery.h"
#include "core/model/CategoryEntity.h"
#include "core/model/CategoryMember.h"
#include "core/model/CategoryQueryDTO.h"
#include "core/model/CategoryWithSub.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarnwick {

class SqlConnection;

// The rules of the category tree. Pages change categories through CategoryOperations; the tree
// state, the task service and the category dialogs call this service directly.
//
// Every change is stamped by CategoryRepository, fires the category change stream, and (as each
// operation says) queues an upload intent under "category" and asks for an upload run.
//
// Rights: in a category shared with the user (its root belongs to another account, or has
// active members), creating, editing, pinning, deleting and moving categories needs an active
// membership with the write right; a membership that does not say it may write may not. Only
// the root's creator deletes a shared root itself. A refusal shows one warning toast (moves
// return it as their result instead) and writes nothing. The server checks the same again.
//
// Walks up the parent links remember where they have been, so stored links that form a loop end
// the walk. Database errors are not caught: they fail the returned task, with every earlier
// step already written.
class CategoryService
{
public:
    static CategoryService &instance();

    // --- writes ---
    // Creates the category (id and colour made when empty); queues an intent only when the
    // caller gave the id. The DAO's result, 0 when refused.
    QCoro::Task<qint64> insert(CategoryEntity category);
    // An editor's edit: 1 when the category stands after it; a category deleted meanwhile stays
    // deleted, and the user is told so (DeletedRecordNotice).
    QCoro::Task<int> update(CategoryEntity category);
    // Expanding and collapsing is the user's view of the tree: no right is asked and no intent
    // queued (the row is still stamped, so the next upload run sends it).
    QCoro::Task<int> changeExpanded(CategoryEntity category, bool expanded, bool refreshStream);
    // Pinned categories are ordered by ascending topTrend; a newly pinned one comes last.
    QCoro::Task<int> pinToTop(CategoryEntity category, bool top);
    // Deletes the node's category with its whole live sub-tree as stored when the deletion is
    // written, and the tasks of each (those of a sub-category before its parent's), in one
    // transaction (ListRemoval). The inbox (an empty id) is never touched. Fires the stream once
    // at the end, queues "category" intents for the marked categories, then "todo" intents for the
    // tasks selected for the trash, then asks for an upload.
    QCoro::Task<void> deleteWithSubAndTodo(CategoryWithSub node);
    // The same for the category alone: the removal reads its sub-tree itself.
    QCoro::Task<void> queryAndDeleteWithSubAndTodo(CategoryEntity category);

    // --- ordering and re-parenting ---
    // A drag in the flattened tree (see CategoryOrdering::planReorder for the indices). Moving
    // among one's siblings never changes a category's family, so a shared root can be
    // reordered among the roots; any other new parent must keep the family. Neighbours that
    // the move pushes along must be the user's to change as well.
    QCoro::Task<CategoryMoveResult> reorder(QList<TreeNode> rows, int newIndex, int oldIndex);
    // Drops `node` onto `target`: it becomes the target's child.
    QCoro::Task<CategoryMoveResult> changeParent(TreeNode node, TreeNode target);
    // A drag in the pinned list; false when refused (the toast is shown). Pinned categories
    // that the move pushes along must be the user's to change as well.
    QCoro::Task<bool> reorderTop(QList<CategoryEntity> pinned, int newIndex, int oldIndex);
    // Whether the category may move under `newParentId` (none = the top level) by the family
    // rule.
    QCoro::Task<ListFamilyMoveDecision> decideCategoryParentChange(
        QString categoryIndexId, std::optional<QString> newParentId);
    // Whether `id` is the node itself or any node below it, collapsed or not.
    static bool isChildOrSelf(const TreeNode &node, const QString &id);

    // --- reads and resolvers ---
    QCoro::Task<QList<CategoryWithSub>> getCategoryWithSubList(CategoryQueryDTO query);
    // The first row with the id, in any sync state.
    QCoro::Task<std::optional<CategoryEntity>> getCategoryWithIndexId(QString categoryIndexId);
    // Whether `second` is `first` or one of its descendants (by walking up from `second`).
    QCoro::Task<bool> isOriginal(std::optional<CategoryEntity> first, CategoryEntity second);
    // The root above the category (itself for a root); empty for the inbox, a missing row on
    // the way, a loop or a chain deeper than 31.
    QCoro::Task<QString> resolveRootIdOrEmpty(QString categoryIndexId);
    // Whether the root is shared: signed in and owned by another account (owner above 0), or
    // having at least one active member. False for the empty id.
    QCoro::Task<bool> isSharedRoot(QString rootCategoryIndexId);
    // The same for the account `userId`, on the database worker inside a caller's transaction.
    static bool isSharedRootOn(SqlConnection &c, const QString &rootCategoryIndexId, qint64 userId);
    // The signed-in user's membership of the root, if any (none while signed out).
    QCoro::Task<std::optional<CategoryMember>> currentMemberOfRoot(QString rootCategoryIndexId);
    // Whether the signed-in user may change categories and items under the root: yes while
    // signed out, for the empty root, a root that is not shared and a root the user created;
    // otherwise only an active member with the write right.
    QCoro::Task<bool> canCurrentUserWriteInRoot(QString rootCategoryIndexId);

    std::unique_ptr<LiveQuery<QList<CategoryWithSub>>> watchCategoryWithSubList(CategoryQueryDTO query);
    std::unique_ptr<LiveQuery<QList<CategoryEntity>>> watchCategoryList(CategoryQueryDTO query);
    std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> watchCategory(QString categoryIndexId);
    void refreshStream();

    // The warning shown when a category change is refused.
    static QString refusalText();

    // What lists that have gone (deleted here, given up, or taken from the server's copy as gone)
    // leave behind in the pages: the list page showing one of them shows the inbox instead, and the
    // entry panel's pending entry no longer files a task into it.
    static void leaveGoneLists(const QStringList &categoryIndexIds);

private:
    CategoryService() = default;

    // The right to change categories under the category's root (its parent's for a new one).
    QCoro::Task<bool> canWriteUnder(QString categoryIndexId);
    QCoro::Task<bool> ensureCanWriteUnderOrToast(QString categoryIndexId);
    // Whether the user may change every one of the categories: the neighbours a move pushes
    // along are rewritten (and uploaded) too, so a move that would push a category the user may
    // only view is refused as a whole.
    QCoro::Task<bool> canWriteAll(QStringList categoryIndexIds);
    QCoro::Task<CategoryMoveResult> verdictOfMove(CategoryEntity moved, QString newParentId);
    // The "category" intent for the id (none for an empty id), then an upload request.
    QCoro::Task<void> queueAndPush(QString categoryIndexId);
};

} // namespace tarnwick
