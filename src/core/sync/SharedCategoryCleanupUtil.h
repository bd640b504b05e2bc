#pragma once

#include "core/model/CategoryMember.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tarnwick {

// What removing a shared category tree from this device removed.
struct SharedCategorySubtreeDeleteResult
{
    // The categories removed from this device, root first, in the order of the walk.
    QStringList deletedCategoryIds;
    int deletedTodoCount = 0;
    int deletedCategoryCount = 0;
    // Tasks holding a change the server never had (with their live sub-tasks) and categories of
    // the tree doing so, kept as the user's own.
    int keptTodoCount = 0;
    int keptCategoryCount = 0;
    // The kept records the server may already hold, now new records: old id to new id.
    QHash<QString, QString> newTodoIdOf;
    QHash<QString, QString> newCategoryIdOf;
    // What the user is told was kept: tasks holding a change of their own now in the inbox, and
    // categories now at the top level.
    int keptInInboxCount = 0;
    int keptTopCategoryCount = 0;
    bool operator==(const SharedCategorySubtreeDeleteResult &) const = default;
};

// The local clean-up after the signed-in user lost or left a shared category: the tree and its
// tasks go from this device only (the server keeps them), and afterwards the user's task-tag
// links and key-task marks left without a task are deleted through the upload.
class SharedCategoryCleanupUtil
{
public:
    // Removes the category `rootId`, every category below it and the tasks filed in them from
    // this device, without upload, when `rootId` is a shared root that `userId` does not own (or
    // one not stored here: the tasks filed under it still go); a category of the user's own or a
    // sub-category is not removed and the result is empty. What holds a change the server never
    // had stays, as the user's own: categories and tasks made here and never uploaded, or changed
    // and not yet sent, and the live sub-tasks of kept tasks (deleted ones stay deleted). A kept
    // category whose parent goes becomes a top category, a kept task whose category goes moves
    // to the inbox and one whose parent goes to the top level. One the server may already hold
    // (uploaded, or sent with its reply lost) is filed there under the lost tree, where no change
    // of it is accepted any more: it becomes a new record under a new id, never sent, with its
    // own repeat series and nobody else assigned, and what names the old id here follows the new
    // one (sub-tasks, task-tag links, key-task marks, focus records, the open detail page, the
    // focus timer's task, the category shown); the old id's rows and mutations leave the device
    // unsent. All in one transaction.
    static QCoro::Task<SharedCategorySubtreeDeleteResult> deleteCategorySubtreeAndTodos(
        QString rootId, qint64 userId);
    // The signed-in user's own membership of `member.categoryId` has ended: stores the membership
    // and removes the tree as above in one transaction, so a failure or a quit in the middle
    // leaves the old membership, and the next download runs the clean-up again. Writes nothing
    // once the sync session has ended (SyncSessionEnded).
    static QCoro::Task<SharedCategorySubtreeDeleteResult> storeMemberAndDeleteSubtree(
        CategoryMember member, qint64 userId);

    // The notice of a removal by the creator: the category's title ("该清单" when empty) and, when
    // something was kept, where it now is.
    static QString removalNotice(QString title, SharedCategorySubtreeDeleteResult result);
    // What was kept, in the notice's words ("3 条未同步的修改已另存到收集箱，1
    // 个未同步的清单已另存为顶层清单"); empty when nothing was kept. A leave's message says the same.
    static QString keptWording(SharedCategorySubtreeDeleteResult result);

    // Marks the user's task-tag links and key-task marks whose task is gone as deleted, queues
    // them for upload and asks for an upload.
    static QCoro::Task<void> cleanupOrphanTodoTagsAndTrobsAfterSharedLeave(qint64 userId);

    // Links and marks must only be retired once the tasks have been downloaded completely: a
    // task may be missing only because a later page brings it. The clean-ups above therefore
    // note the user in the settings store (so the mark outlives a restart), and a download run
    // that reached the end of the tasks runs the retire.
    static QCoro::Task<void> noteOrphanCleanupDue(qint64 userId);
    // Runs the retire when one is due for `userId`, and forgets it once the retire is done.
    static QCoro::Task<void> runDueOrphanCleanup(qint64 userId);
    static bool orphanCleanupDue(qint64 userId);
};

} // namespace tarnwick
