/*
 * Re-files an item and its sub-tasks under another category, and tells whether one item sits above
 * another in the parent chain. A move passes the write gate and the category family check first,
 * then gathers the item's own update and those of its sub-tasks in one batch, so that they are
 * committed together. The stream refresh, the sync intent and the push come after the commit,
 * since they concern rows that must already be stored.
 */
#include "core/tasks/TaskMoves.h"

#include "core/categories/CategoryService.h"
#include "core/categories/ListFamilyPolicy.h"
#include "core/db/DBHelper.h"
#include "core/model/CoreDataType.h"
#include "core/sync/SyncV2All.h"
#include "core/tasks/CoreDataService.h"

namespace tarnwick {

using namespace taskservice;

// Each awaited call is held in a named task first (see TaskServiceSupport.h on g++ 12).

QCoro::Task<int> TaskMoves::changeCategory(Todo task, QString targetCategoryIndexId)
{
    QCoro::Task<bool> gating = m_service.ensureCanWriteTodoOrToast(task);
    if (!co_await gating) {
        co_return 0;
    }
    QCoro::Task<bool> checkingFamily = ensureCategoryFamilyAllowedOrToast(task, targetCategoryIndexId);
    if (!co_await checkingFamily) {
        co_return 0;
    }
    QCoro::Task<std::shared_ptr<Database>> opening = DBHelper::getDB();
    const std::shared_ptr<Database> db = co_await opening;
    Batch batch = db->batch();
    const Todo moved = task.copyWith({ .categoryIndexId = targetCategoryIndexId });
    QCoro::Task<int> writing = repository().update(moved, false, batch);
    const int result = co_await writing;
    const Visited visited = visitedFrom(task.todoIndexId);
    // The walk starts from the unmoved task, which is enough because it reads only the id.
    // Children are looked up by parent, not by category, so the updates still waiting in the batch
    // do not affect what it finds.
    QCoro::Task<int> walking = changeSubCategory(task, batch, targetCategoryIndexId, visited);
    co_await walking;
    QCoro::Task<QList<qint64>> committing = db->commit(batch);
    co_await committing;
    m_service.refreshStream();
    if (!task.todoIndexId.isEmpty()) {
        QCoro::Task<void> queuing = intents().enqueueUpsert(task.todoIndexId, kTodo);
        co_await queuing;
    }
    SyncV2All::startPushTask();
    // This is the result of the item's own update; what the walk returns is not added to it.
    co_return result;
}

QCoro::Task<int> TaskMoves::changeSubCategory(
    Todo task, Batch batch, QString targetCategoryIndexId, Visited visited)
{
    if (task.todoIndexId.isEmpty()) {
        co_return 0;
    }
    // Only sub-tasks follow their parent: a memo or note filed under a task is an item of its own
    // and stays where the user put it. It stays in the same family, since a move never leaves
    // one.
    const CoreDataQueryDTO childQuery { .userId = currentUserId(),
        .parentIndexIdList = { task.todoIndexId },
        .typeList = { static_cast<qint64>(CoreDataType::todo) } };
    QCoro::Task<QList<Todo>> reading = repository().queryCoreDataList(childQuery);
    const QList<Todo> children = co_await reading;
    for (const Todo &child : children) {
        if (visited->contains(child.todoIndexId)) {
            LogUtil::w(QStringLiteral("changeSubCategory 检测到循环引用，跳过: ") + child.todoIndexId);
            continue;
        }
        // The set is shared by all levels of the recursion. With stored parents A -> B -> A, a
        // move of A starts with {A}, adds B, then meets A among B's children and skips it; without
        // this the recursion would not end.
        visited->insert(child.todoIndexId);
        QCoro::Task<bool> asking = m_service.canCurrentUserWriteTodo(child);
        if (!co_await asking) {
            continue;
        }
        const Todo moved = child.copyWith({ .categoryIndexId = targetCategoryIndexId });
        QCoro::Task<int> writing = repository().update(moved, false, batch);
        co_await writing;
        QCoro::Task<int> walking = changeSubCategory(child, batch, targetCategoryIndexId, visited);
        co_await walking;
    }
    co_return 0;
}

QCoro::Task<bool> TaskMoves::ensureCategoryFamilyAllowedOrToast(Todo task, QString targetCategoryIndexId)
{
    CategoryService &categories = CategoryService::instance();
    QCoro::Task<QString> resolvingSource = categories.resolveRootIdOrEmpty(task.categoryIndexId);
    const QString sourceRoot = co_await resolvingSource;
    QCoro::Task<QString> resolvingTarget = categories.resolveRootIdOrEmpty(targetCategoryIndexId);
    const QString targetRoot = co_await resolvingTarget;
    QCoro::Task<bool> sharingSource = categories.isSharedRoot(sourceRoot);
    const bool sourceShared = co_await sharingSource;
    QCoro::Task<bool> sharingTarget = categories.isSharedRoot(targetRoot);
    const bool targetShared = co_await sharingTarget;
    // An empty target is passed as its own flag, because an empty root alone would not tell "no
    // category" from an id that resolved to no root.
    const ListFamilyMoveDecision decision = decideCoreDataCategoryChangeByRoots(
        sourceShared, sourceRoot, targetCategoryIndexId.isEmpty(), targetShared, targetRoot);
    if (!decision.allowed) {
        ToastUtil::showError(listFamilyDenyText(decision.reason));
    }
    co_return decision.allowed;
}

QCoro::Task<bool> TaskMoves::isAncestorOrSelf(QString ancestorIndexId, QString todoIndexId)
{
    if (ancestorIndexId.isEmpty() || todoIndexId.isEmpty()) {
        co_return false;
    }
    if (ancestorIndexId == todoIndexId) {
        co_return true;
    }
    QStringList path { todoIndexId };
    QString current = todoIndexId;
    while (true) {
        QCoro::Task<std::optional<Todo>> reading = repository().queryCoreDataWithIndexId(current);
        const std::optional<Todo> row = co_await reading;
        if (!row || row->parentIndexId.isEmpty()) {
            co_return false;
        }
        current = row->parentIndexId;
        if (current == ancestorIndexId) {
            co_return true;
        }
        // The ancestor is compared before this check, so one that lies on a loop is still found.
        // For X -> Y -> Z -> Y and an unrelated ancestor, the path is X, Y, Z when Y comes up
        // again, and the climb ends with false.
        if (path.contains(current)) {
            LogUtil::w(QStringLiteral("检测到待办层级循环: ") + path.join(QStringLiteral(" -> ")));
            co_return false;
        }
        path.append(current);
    }
}

} // namespace tarnwick
