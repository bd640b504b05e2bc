/*
 * Guards category changes by permission, carries them out through CategoryRepository and gets them
 * uploaded. A guarded write finds the root of the category's tree, asks
 * canCurrentUserWriteInRoot() about it, writes, and then starts the push task, in several cases
 * after queueing an upsert intent. Moves go through verdictOfMove(), which also judges whether the
 * list may change its family, and take their keys from CategoryOrdering. Rights hang on the root,
 * so a sub-list at any depth follows the shared category it lies in. Checks come before the first
 * write, so a refusal leaves the rows untouched.
 */
#include "core/categories/CategoryService.h"

#include "core/base/LogUtil.h"
#include "core/categories/CategoryHooks.h"
#include "core/categories/CategoryOrdering.h"
#include "core/categories/CategoryRepository.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/ListRemoval.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/net/LoginCheckUtil.h"
#include "core/sync/DeletedRecordNotice.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/tasks/TrendMath.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QSet>

namespace tarnwick {

namespace {
const QString kCategory = QStringLiteral("category");

CategoryRepository &categoryRepository()
{
    return CategoryRepository::instance();
}

// Ids in the order first added, each once.
struct OrderedIds
{
    QStringList ids;
    QSet<QString> seen;
    // The set answers whether an id is known, the list keeps the order. Adding a, b, a and an
    // empty id leaves a, b.
    void add(const QString &id)
    {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
};
} // namespace

CategoryService &CategoryService::instance()
{
    static CategoryService service;
    return service;
}

// Shared by the gate, the deletion and the pinned reorder, so that a refusal reads the same in all
// three.
QString CategoryService::refusalText()
{
    return QStringLiteral("没有写入权限，无法修改该分类");
}

// --- writes ---

QCoro::Task<qint64> CategoryService::insert(CategoryEntity category)
{
    // The new category has no stored row to judge by, so the parent's tree decides. An empty
    // parent means the top level, where writing is allowed.
    QCoro::Task<bool> gate = ensureCanWriteUnderOrToast(category.parentIndexId);
    const bool allowed = co_await gate;
    if (!allowed) {
        co_return 0;
    }
    QCoro::Task<qint64> inserting = categoryRepository().insert(category);
    const qint64 result = co_await inserting;
    QCoro::Task<void> queueing = queueAndPush(category.categoryIndexId);
    co_await queueing;
    co_return result;
}

// Returns 0 in two cases that the user can tell apart: a refusal shows the permission toast, a
// list that is gone or stays deleted shows the deleted-record notice.
QCoro::Task<int> CategoryService::update(CategoryEntity category)
{
    QCoro::Task<bool> gate = ensureCanWriteUnderOrToast(category.categoryIndexId);
    const bool allowed = co_await gate;
    if (!allowed) {
        co_return 0;
    }
    QCoro::Task<int> updating = categoryRepository().update(category, true);
    const int changed = co_await updating;
    if (changed == 0) {
        DeletedRecordNotice::show(QStringLiteral("category"));
    }
    QCoro::Task<void> queueing = queueAndPush(category.categoryIndexId);
    co_await queueing;
    co_return changed;
}

// Asks for no write permission and starts no push itself. With `refreshStream` false the row is
// written without telling the live queries, for a view that already shows the new state.
QCoro::Task<int> CategoryService::changeExpanded(CategoryEntity category, bool expanded, bool refreshStream)
{
    const CategoryEntity changed = category.copyWith({ .expanded = expanded ? 1 : 0 });
    QCoro::Task<int> updating = categoryRepository().update(changed, refreshStream);
    co_return co_await updating;
}

QCoro::Task<int> CategoryService::pinToTop(CategoryEntity category, bool top)
{
    QCoro::Task<bool> gate = ensureCanWriteUnderOrToast(category.categoryIndexId);
    const bool allowed = co_await gate;
    if (!allowed) {
        co_return 0;
    }
    // A newly pinned category goes to the end of the pinned list, since keys ascend: with a
    // largest key of 3000 and a step of 1000 it gets 4000. Unpinning sets the key back to 0.
    qint64 topTrend = 0;
    if (top) {
        QCoro::Task<qint64> reading = categoryRepository().getMaxTopTrend();
        const qint64 maxTopTrend = co_await reading;
        topTrend = TrendMath::add(maxTopTrend, GenerateUtil::generateTrendDelta());
    }
    const CategoryEntity pinned = category.copyWith({ .top = top ? 1 : 0, .topTrend = topTrend });
    QCoro::Task<int> updating = categoryRepository().update(pinned, true);
    const int changed = co_await updating;
    QCoro::Task<void> queueing = queueAndPush(category.categoryIndexId);
    co_await queueing;
    co_return changed;
}

// The intent is awaited before the push starts, so that the push can find it. With an empty id
// nothing is queued, but the push still runs for whatever is already waiting.
QCoro::Task<void> CategoryService::queueAndPush(QString categoryIndexId)
{
    if (!categoryIndexId.isEmpty()) {
        QCoro::Task<void> queueing
            = SyncV2IntentEnqueueService::instance().enqueueUpsert(categoryIndexId, kCategory);
        co_await queueing;
    }
    SyncV2All::startPushTask();
}

QCoro::Task<void> CategoryService::deleteWithSubAndTodo(CategoryWithSub node)
{
    const QString id = node.category.categoryIndexId;
    OrderedIds categories;
    OrderedIds todos;
    if (!id.isEmpty()) {
        QCoro::Task<QString> resolving = resolveRootIdOrEmpty(id);
        const QString root = co_await resolving;
        QCoro::Task<bool> gate = canCurrentUserWriteInRoot(root);
        bool allowed = co_await gate;
        // This further check concerns a root and a signed-in user. For a sub-list the write right
        // found above is enough, whoever made the root.
        if (allowed && root == id && LoginCheckUtil::getCurrentUserId() > 0) {
            // Members leave a shared category; deleting it is for the account that made it.
            QCoro::Task<bool> sharing = isSharedRoot(root);
            const bool shared = co_await sharing;
            const qint64 owner = node.category.ownerId;
            // For user 7, a shared root made by user 3 is refused even with the right to write;
            // one made by 7, or one without a creator (owner below 1), may be deleted.
            allowed = !shared || owner < 1 || owner == LoginCheckUtil::getCurrentUserId();
        }
        if (!allowed) {
            ToastUtil::showWarning(refusalText());
            co_return;
        }
        // The sub-tree is read again in the removal's transaction: a sub-list made since the node
        // was read goes with it.
        QCoro::Task<ListRemoval::Done> removing = ListRemoval::remove(id);
        const ListRemoval::Done done = co_await removing;
        for (const QString &list : done.queued) {
            categories.add(list);
        }
        for (const QString &todoIndexId : done.trash.selected) {
            todos.add(todoIndexId);
        }
    }
    // Comes after the removal has finished, so the live queries read the tree without the removed
    // lists.
    refreshStream();
    if (!categories.ids.isEmpty()) {
        QCoro::Task<void> queueing
            = SyncV2IntentEnqueueService::instance().enqueueUpsertMany(categories.ids, kCategory);
        co_await queueing;
    }
    if (!todos.ids.isEmpty()) {
        QCoro::Task<void> queueing
            = SyncV2IntentEnqueueService::instance().enqueueUpsertMany(todos.ids, QStringLiteral("todo"));
        co_await queueing;
    }
    SyncV2All::startPushTask();
}

// Takes the app off lists that no longer exist: the selection and the pending entry must not go on
// pointing at one of them. Ids that match neither are harmless, so a caller can pass the whole set
// of removed lists.
void CategoryService::leaveGoneLists(const QStringList &categoryIndexIds)
{
    auto &selected = globalProviderContainer().read(currentCategoryIndexIdProvider);
    const CategoryHooks &hooks = categoryHooks();
    for (const QString &id : categoryIndexIds) {
        if (id.isEmpty()) {
            continue;
        }
        if (selected.value() == id) {
            selected.setShowCategoryId(QString());
        }
        // The hooks are optional and are tested before use. Reading the pending id makes sense
        // here just when it can also be cleared, hence both are required.
        if (hooks.pendingEntryCategoryIndexId && hooks.setPendingEntryCategoryIndexId
            && hooks.pendingEntryCategoryIndexId() == id) {
            hooks.setPendingEntryCategoryIndexId(QString());
        }
        // Called for each non-empty id, whether or not it was the pending one; the receiver has to
        // compare for itself.
        if (hooks.pendingEntryCategoryDeleted) {
            hooks.pendingEntryCategoryDeleted(id);
        }
    }
}

// `category` must carry its ownerId, because deleteWithSubAndTodo() decides by it whether a shared
// root may be deleted.
QCoro::Task<void> CategoryService::queryAndDeleteWithSubAndTodo(CategoryEntity category)
{
    // The removal reads the category's live sub-tree itself, in its own transaction.
    QCoro::Task<void> deleting = deleteWithSubAndTodo(CategoryWithSub { .category = category });
    co_await deleting;
}

// --- ordering and re-parenting ---

bool CategoryService::isChildOrSelf(const TreeNode &node, const QString &id)
{
    // Searches the whole sub-tree depth first, including children that are collapsed and so have
    // no row on screen. The moves rely on it: a list placed under its own descendant would form a
    // loop cut off from the top level.
    if (node.id == id) {
        return true;
    }
    for (const TreeNode &child : node.children) {
        if (isChildOrSelf(child, id)) {
            return true;
        }
    }
    return false;
}

QCoro::Task<CategoryMoveResult> CategoryService::verdictOfMove(CategoryEntity moved, QString newParentId)
{
    // Every move is judged, also one among the same siblings: the top level is the personal
    // family, so a shared root keeps its place among the roots.
    const std::optional<QString> parent = newParentId.isEmpty() ? std::nullopt : std::optional<QString>(newParentId);
    // The family is judged before the permission, so a move that fails both is reported with the
    // family's reason. An empty parent is handed on as nullopt, which stands for the top level.
    QCoro::Task<ListFamilyMoveDecision> deciding = decideCategoryParentChange(moved.categoryIndexId, parent);
    const ListFamilyMoveDecision decision = co_await deciding;
    if (!decision.allowed) {
        // A refusal without a reason becomes a data error, so that the log gets a message.
        co_return decision.reason ? CategoryMoveResult::deniedByListFamily(decision.reason)
                                  : CategoryMoveResult::policyWithoutReason();
    }
    // The silent check is used, not the one with a toast: the refusal travels back in the result
    // and the page shows it.
    QCoro::Task<bool> gate = canWriteUnder(moved.categoryIndexId);
    const bool allowed = co_await gate;
    co_return allowed ? CategoryMoveResult::success() : CategoryMoveResult::deniedByPermission();
}

// `rows` must be the flattened tree as shown, and each node must still hold its children. The
// order is fixed: check the indices, plan, judge the move, judge the pushed rows, and then write.
QCoro::Task<CategoryMoveResult> CategoryService::reorder(QList<TreeNode> rows, int newIndex, int oldIndex)
{
    // `newIndex` counts gaps and `oldIndex` rows: with 3 rows the gaps are 0 to 3, the rows 0 to
    // 2.
    if (oldIndex < 0 || oldIndex >= rows.size() || newIndex < 0 || newIndex > rows.size()) {
        co_return CategoryMoveResult { CategoryMoveResultType::deniedByDataError, std::nullopt,
            QStringLiteral("拖动位置超出列表范围") };
    }
    // The row above the gap tells whether the drop lands in the dragged sub-tree. Dragging row 1
    // with its children at rows 2 and 3 refuses gaps 2, 3 and 4, and lets gaps 0, 1 and 5 through.
    if (newIndex > 0 && isChildOrSelf(rows.at(oldIndex), rows.at(newIndex - 1).id)) {
        co_return CategoryMoveResult::deniedByChildOrSelf();
    }
    const CategoryEntity *movedPtr = rows.at(oldIndex).category();
    if (!movedPtr || movedPtr->categoryIndexId.isEmpty()) {
        co_return CategoryMoveResult::emptyCategoryId();
    }
    const CategoryEntity moved = *movedPtr;
    // Drawn once for the whole move: the plan reckons with this step and the pushed rows below are
    // written with it. A second draw could give another distance and upset the order.
    const qint64 step = GenerateUtil::generateTrendDelta();
    const CategoryOrdering::ReorderPlan plan = CategoryOrdering::planReorder(rows, newIndex, oldIndex, step);
    QCoro::Task<CategoryMoveResult> judging = verdictOfMove(moved, plan.parentIndexId);
    const CategoryMoveResult verdict = co_await judging;
    if (!verdict.isSuccess()) {
        co_return verdict;
    }
    // Pushing a neighbour changes its row too, so the right is needed for each of them. They are
    // asked for together before the first write, so that a refusal cannot leave the list half
    // moved.
    QStringList pushedIds;
    for (int index : plan.pushed) {
        if (const CategoryEntity *pushed = rows.at(index).category()) {
            pushedIds.append(pushed->categoryIndexId);
        }
    }
    QCoro::Task<bool> pushGate = canWriteAll(pushedIds);
    const bool mayPush = co_await pushGate;
    if (!mayPush) {
        co_return CategoryMoveResult::deniedByPermission();
    }
    // The neighbours make room quietly and the dragged row comes last with a notification, so the
    // views reload once, with the new order complete. With step 1000 a neighbour at 101 moves to
    // 1101.
    for (int index : plan.pushed) {
        const CategoryEntity *pushed = rows.at(index).category();
        if (!pushed) {
            continue;
        }
        const CategoryEntity neighbour = pushed->copyWith({ .trend = TrendMath::add(pushed->trend, step) });
        QCoro::Task<int> pushing = categoryRepository().update(neighbour, false);
        co_await pushing;
    }
    const CategoryEntity placed
        = moved.copyWith({ .parentIndexId = plan.parentIndexId, .trend = plan.trend });
    QCoro::Task<int> placing = categoryRepository().update(placed, true);
    co_await placing;
    SyncV2All::startPushTask();
    co_return CategoryMoveResult::success();
}

// Puts `node` under `target`, which needs an id; so this is no way to the top level, which an
// empty parent stands for. Unlike reorder() it moves no other rows.
QCoro::Task<CategoryMoveResult> CategoryService::changeParent(TreeNode node, TreeNode target)
{
    if (isChildOrSelf(node, target.id)) {
        co_return CategoryMoveResult::deniedByChildOrSelf();
    }
    const QString sourceId = node.category() ? node.category()->categoryIndexId : node.id;
    if (sourceId.isEmpty() || target.id.isEmpty()) {
        co_return CategoryMoveResult::emptyCategoryId();
    }
    std::optional<CategoryEntity> moved;
    // A node may come without its category data. Then the stored row is read by id, and if there
    // is none the move ends as a data error before it is judged.
    if (node.category()) {
        moved = *node.category();
    } else {
        QCoro::Task<std::optional<CategoryEntity>> reading = getCategoryWithIndexId(sourceId);
        moved = co_await reading;
    }
    if (!moved) {
        co_return CategoryMoveResult { CategoryMoveResultType::deniedByDataError, std::nullopt,
            QStringLiteral("分类不存在，无法移动") };
    }
    QCoro::Task<CategoryMoveResult> judging = verdictOfMove(*moved, target.id);
    const CategoryMoveResult verdict = co_await judging;
    if (!verdict.isSuccess()) {
        co_return verdict;
    }
    qint64 trend = moved->trend;
    if (node.hasChildren()) {
        std::optional<qint64> largest;
        for (const TreeNode &child : std::as_const(node.children)) {
            if (const CategoryEntity *c = child.category()) {
                largest = largest ? std::max(*largest, c->trend) : c->trend;
            }
        }
        if (largest) {
            trend = TrendMath::add(*largest, GenerateUtil::generateTrendDelta());
        }
    }
    const CategoryEntity placed = moved->copyWith({ .parentIndexId = target.id, .trend = trend });
    QCoro::Task<int> placing = categoryRepository().update(placed, true);
    co_await placing;
    // Upload is requested after the new parent has been stored.
    QCoro::Task<void> queueing = queueAndPush(placed.categoryIndexId);
    co_await queueing;
    co_return CategoryMoveResult::success();
}

// The pinned order is separate from the tree: no parent changes here, so the list family is not
// judged and just the write right counts. `newIndex` is a gap, as in reorder().
QCoro::Task<bool> CategoryService::reorderTop(QList<CategoryEntity> pinned, int newIndex, int oldIndex)
{
    if (oldIndex < 0 || oldIndex >= pinned.size() || newIndex < 0 || newIndex > pinned.size()) {
        co_return false;
    }
    const CategoryEntity moved = pinned.at(oldIndex);
    QCoro::Task<bool> gate = ensureCanWriteUnderOrToast(moved.categoryIndexId);
    const bool allowed = co_await gate;
    if (!allowed) {
        co_return false;
    }
    // One key for each pinned category, in the same order, so that the indices in `plan.pushed`
    // fit `pinned` as well.
    QList<qint64> keys;
    keys.reserve(pinned.size());
    for (const CategoryEntity &category : std::as_const(pinned)) {
        keys.append(category.topTrend);
    }
    const qint64 step = GenerateUtil::generateTrendDelta();
    const CategoryOrdering::TopPlan plan = CategoryOrdering::planReorderTop(keys, newIndex, oldIndex, step);
    QStringList pushedIds;
    for (int index : plan.pushed) {
        pushedIds.append(pinned.at(index).categoryIndexId);
    }
    // As in reorder(), the rights for the neighbours are settled before anything is written.
    QCoro::Task<bool> pushGate = canWriteAll(pushedIds);
    const bool mayPush = co_await pushGate;
    if (!mayPush) {
        ToastUtil::showWarning(refusalText());
        co_return false;
    }
    // Quiet writes again; the dragged category below is written last and notifies for all of them.
    for (int index : plan.pushed) {
        const CategoryEntity neighbour
            = pinned.at(index).copyWith({ .topTrend = TrendMath::add(pinned.at(index).topTrend, step) });
        QCoro::Task<int> pushing = categoryRepository().update(neighbour, false);
        co_await pushing;
    }
    const CategoryEntity placed = moved.copyWith({ .topTrend = plan.topTrend });
    QCoro::Task<int> placing = categoryRepository().update(placed, true);
    co_await placing;
    SyncV2All::startPushTask();
    co_return true;
}

// Compares the tree the category lies in now with the one it would join: for each side the root is
// found first and then whether that root is shared. It decides and writes nothing.
QCoro::Task<ListFamilyMoveDecision> CategoryService::decideCategoryParentChange(
    QString categoryIndexId, std::optional<QString> newParentId)
{
    QCoro::Task<QString> resolvingSource = resolveRootIdOrEmpty(categoryIndexId);
    const QString sourceRoot = co_await resolvingSource;
    QCoro::Task<bool> sharingSource = isSharedRoot(sourceRoot);
    const bool sourceShared = co_await sharingSource;
    // At the top level the category becomes a root itself, so its own id is given as the target
    // root, as not shared. Sub-list S of shared root R is thus judged as going from shared R to
    // personal S.
    if (!newParentId || newParentId->isEmpty()) {
        // The top level belongs to the personal family.
        co_return decideCoreDataCategoryChangeByRoots(
            sourceShared, sourceRoot, false, false, categoryIndexId);
    }
    QCoro::Task<QString> resolvingTarget = resolveRootIdOrEmpty(*newParentId);
    const QString targetRoot = co_await resolvingTarget;
    QCoro::Task<bool> sharingTarget = isSharedRoot(targetRoot);
    const bool targetShared = co_await sharingTarget;
    co_return decideCoreDataCategoryChangeByRoots(sourceShared, sourceRoot, false, targetShared, targetRoot);
}

// --- reads and resolvers ---

QCoro::Task<QList<CategoryWithSub>> CategoryService::getCategoryWithSubList(CategoryQueryDTO query)
{
    QCoro::Task<QList<CategoryWithSub>> reading = categoryRepository().getCategoryWithSubList(query);
    co_return co_await reading;
}

QCoro::Task<std::optional<CategoryEntity>> CategoryService::getCategoryWithIndexId(QString categoryIndexId)
{
    QCoro::Task<std::optional<CategoryEntity>> reading = categoryRepository().getCategoryWithIndexId(categoryIndexId);
    co_return co_await reading;
}

// Tells whether `first` is `second` itself or one of its ancestors, by walking up the parents. In
// A > B > C, A and C give true after visiting C, B and A; C and A give false, as A has no parent.
QCoro::Task<bool> CategoryService::isOriginal(std::optional<CategoryEntity> first, CategoryEntity second)
{
    if (!first) {
        co_return false;
    }
    QSet<QString> visited;
    CategoryEntity current = second;
    while (true) {
        if (current.categoryIndexId == first->categoryIndexId) {
            co_return true;
        }
        // The visited ids end the walk if stored parents form a loop: with A under B and B under A
        // it would otherwise never stop.
        if (current.parentIndexId.isEmpty() || visited.contains(current.categoryIndexId)) {
            co_return false;
        }
        visited.insert(current.categoryIndexId);
        QCoro::Task<QList<CategoryEntity>> reading
            = categoryRepository().getCategoryListWithIndexId(current.parentIndexId);
        const QList<CategoryEntity> parents = co_await reading;
        // A parent id without a stored row ends the chain there, with the answer false.
        if (parents.isEmpty()) {
            co_return false;
        }
        current = parents.first();
    }
}

QCoro::Task<QString> CategoryService::resolveRootIdOrEmpty(QString categoryIndexId)
{
    // An empty id gives an empty root without a query. The checks below take that as no shared
    // tree: isSharedRoot() says false and canCurrentUserWriteInRoot() says true.
    if (categoryIndexId.isEmpty()) {
        co_return QString();
    }
    QCoro::Task<QString> resolving = CategoryDao::instance().getRootCategoryIndexId(categoryIndexId);
    co_return co_await resolving;
}

QCoro::Task<bool> CategoryService::isSharedRoot(QString rootCategoryIndexId)
{
    if (rootCategoryIndexId.isEmpty()) {
        co_return false;
    }
    // The root id and the user id are captured by value, so the job depends on nothing in this
    // frame. `db` is held here until the job has been awaited.
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<bool(SqlConnection &)> job
        = [rootCategoryIndexId, userId = LoginCheckUtil::getCurrentUserId()](
              SqlConnection &c) { return isSharedRootOn(c, rootCategoryIndexId, userId); };
    QCoro::Task<bool> reading = db->run(std::move(job));
    co_return co_await reading;
}

// Works on a given connection, so it can also run inside a job that already has one. For user 7, a
// root made by user 3 is shared at once; one made by 7 is shared when it has at least one active
// member. Signed out, just the members count.
bool CategoryService::isSharedRootOn(SqlConnection &c, const QString &rootCategoryIndexId, qint64 userId)
{
    if (rootCategoryIndexId.isEmpty()) {
        return false;
    }
    if (userId > 0) {
        const ResultSet root = c.query(
            QStringLiteral("SELECT ownerId FROM Category WHERE categoryIndexId = ? LIMIT 1"), { rootCategoryIndexId });
        // A missing root row counts as made by nobody.
        const qint64 owner = root.isEmpty() ? -1 : root.at(0, 0).integer();
        if (owner > 0 && owner != userId) {
            return true;
        }
    }
    return CategoryMemberDao::queryActiveMemberCountByRootIdOneOn(c, rootCategoryIndexId) > 0;
}

// Gives nothing when nobody is signed in, when there is no root, or when the user has no member
// row for it.
QCoro::Task<std::optional<CategoryMember>> CategoryService::currentMemberOfRoot(QString rootCategoryIndexId)
{
    const qint64 userId = LoginCheckUtil::getCurrentUserId();
    if (userId < 1 || rootCategoryIndexId.isEmpty()) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<CategoryMember>> reading
        = CategoryMemberDao::instance().queryOne(rootCategoryIndexId, userId);
    co_return co_await reading;
}

// Goes from the plain cases to the member row. For user 7, a root made by 7 or without a creator
// may be written. One made by user 3 counts as shared, so the member row of 7 decides, and without
// such a row the answer is no.
QCoro::Task<bool> CategoryService::canCurrentUserWriteInRoot(QString rootCategoryIndexId)
{
    const qint64 userId = LoginCheckUtil::getCurrentUserId();
    // Signed out, or without a root, no sharing rule applies.
    if (userId < 1 || rootCategoryIndexId.isEmpty()) {
        co_return true;
    }
    QCoro::Task<std::optional<CategoryEntity>> reading = getCategoryWithIndexId(rootCategoryIndexId);
    const std::optional<CategoryEntity> root = co_await reading;
    // A root without a creator was made on this device (before its first download filled in the
    // creator), so it is the user's own.
    if (root && (root->ownerId == userId || root->ownerId < 1)) {
        co_return true;
    }
    // This question matters mainly when the root row is missing: with no active members it counts
    // as not shared, and writing is allowed.
    QCoro::Task<bool> sharing = isSharedRoot(rootCategoryIndexId);
    const bool shared = co_await sharing;
    if (!shared) {
        co_return true;
    }
    QCoro::Task<std::optional<CategoryMember>> membership = currentMemberOfRoot(rootCategoryIndexId);
    const std::optional<CategoryMember> member = co_await membership;
    co_return member && member->mayWrite();
}

QCoro::Task<bool> CategoryService::canWriteUnder(QString categoryIndexId)
{
    QCoro::Task<QString> resolving = resolveRootIdOrEmpty(categoryIndexId);
    const QString root = co_await resolving;
    QCoro::Task<bool> gate = canCurrentUserWriteInRoot(root);
    co_return co_await gate;
}

// Stops at the first refusal. An empty list gives true, so a move that pushes no neighbours
// passes.
QCoro::Task<bool> CategoryService::canWriteAll(QStringList categoryIndexIds)
{
    for (const QString &id : std::as_const(categoryIndexIds)) {
        QCoro::Task<bool> gate = canWriteUnder(id);
        const bool allowed = co_await gate;
        if (!allowed) {
            co_return false;
        }
    }
    co_return true;
}

// For writes whose result cannot tell the caller about a refusal; the toast is raised here and the
// caller just stops. Moves that return a CategoryMoveResult use canWriteUnder() instead, or the
// user could see two toasts.
QCoro::Task<bool> CategoryService::ensureCanWriteUnderOrToast(QString categoryIndexId)
{
    QCoro::Task<bool> gate = canWriteUnder(categoryIndexId);
    const bool allowed = co_await gate;
    if (!allowed) {
        ToastUtil::showWarning(refusalText());
    }
    co_return allowed;
}

// Watching is not tied to the write right. The caller owns the returned query, here and in the two
// watches below.
std::unique_ptr<LiveQuery<QList<CategoryWithSub>>> CategoryService::watchCategoryWithSubList(
    CategoryQueryDTO query)
{
    return categoryRepository().watchCategoryWithSubList(std::move(query));
}

std::unique_ptr<LiveQuery<QList<CategoryEntity>>> CategoryService::watchCategoryList(CategoryQueryDTO query)
{
    return categoryRepository().watchCategoryList(std::move(query));
}

std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> CategoryService::watchCategory(
    QString categoryIndexId)
{
    return categoryRepository().watchCategory(std::move(categoryIndexId));
}

// Needed after writes that did not notify by themselves, such as a removal that just marks rows.
void CategoryService::refreshStream()
{
    categoryRepository().refreshStream();
}

} // namespace tarnwick
