#include "core/sync/SharedCategoryCleanupUtil.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/model/Trob.h"
#include "core/sync/SyncDownloadApply.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/GenerateUtil.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

namespace {

constexpr int kCleanupInChunk = 500;

// The user whose orphan retire is due, kept in the settings so that a quit before the download
// that reaches the end does not leave the orphans for good.
const QString kOrphanCleanupDueKey = QStringLiteral("sync_v2_orphan_cleanup_due_user");

// Hands `run` the statement `sql` (its IN list at the end, written as %1) with its arguments once
// per chunk of `ids`, after `leading`.
template <typename Run>
void forEachChunk(const QString &sql, const QList<FieldValue> &leading, const QStringList &ids, Run run)
{
    for (qsizetype from = 0; from < ids.size(); from += kCleanupInChunk) {
        const qsizetype n = std::min<qsizetype>(kCleanupInChunk, ids.size() - from);
        QList<FieldValue> args = leading;
        for (qsizetype i = 0; i < n; ++i) {
            args.append(ids.at(from + i));
        }
        run(sql.arg(SyncDownloadApply::_inPlaceholders(int(n))), args);
    }
}

int executeInChunks(
    SqlConnection &c, const QString &sql, const QList<FieldValue> &leading, const QStringList &ids)
{
    int changed = 0;
    forEachChunk(sql, leading, ids, [&](const QString &statement, const QList<FieldValue> &args) {
        changed += c.execute(statement, args);
    });
    return changed;
}

QStringList queryIdsInChunks(
    SqlConnection &c, const QString &sql, const QList<FieldValue> &leading, const QStringList &ids)
{
    QStringList found;
    forEachChunk(sql, leading, ids, [&](const QString &statement, const QList<FieldValue> &args) {
        const ResultSet rows = c.query(statement, args);
        for (int r = 0; r < rows.rowCount(); ++r) {
            found.append(rows.at(r, 0).text());
        }
    });
    return found;
}

template <typename R>
QList<R> queryRowsInChunks(
    SqlConnection &c, const QString &sql, const QList<FieldValue> &leading, const QStringList &ids)
{
    QList<R> found;
    forEachChunk(sql, leading, ids, [&](const QString &statement, const QList<FieldValue> &args) {
        found.append(DaoSupport::decodeRows<R>(c.query(statement, args)));
    });
    return found;
}

// The SQL condition over Todo of a task that holds a change the server never had: its own, or a
// tag link or key-task mark made or changed on it here (a link or mark never travels without its
// task, so a live task keeps it with it).
QString todoHoldsChangeSql()
{
    const SyncEntityDesc &todo = *SyncEntityDesc::byType(QStringLiteral("todo"));
    QString sql = QStringLiteral("(") + SyncRecordRules::holdsChangeSql(todo, QStringLiteral("Todo"))
        + QStringLiteral(" OR (Todo.syncState NOT IN (-1, -2) AND (");
    QStringList onIt;
    for (const char *type : { "todo_tag", "trob" }) {
        const SyncEntityDesc &desc = *SyncEntityDesc::byType(QLatin1String(type));
        onIt.append(
            QStringLiteral("EXISTS (SELECT 1 FROM %1 o WHERE o.userId = Todo.userId AND o.todoIndexId = "
                           "Todo.todoIndexId AND %2)")
                .arg(desc.table, SyncRecordRules::holdsChangeSql(desc, QStringLiteral("o"))));
    }
    return sql + onIt.join(QStringLiteral(" OR ")) + QStringLiteral(")))");
}

// How many times the tree is read again when this device changed it between the read and the
// write (an edit, an upload marking a mutation in flight).
constexpr int kPlanAttempts = 3;

// What this device holds of a lost tree, read in one job. The clean-up writes from it only while
// the device holds exactly this, so that no change made meanwhile is copied in an older form or
// removed with the tree.
struct TreePlan
{
    QString refusal;
    // The categories reached, root first, in the order of the walk.
    QStringList order;
    // Categories of the tree holding a change the server never had, in the order of the walk; the
    // root is never among them.
    QList<CategoryEntity> keptCategories;
    // Tasks filed in the tree holding a change the server never had, then the live sub-tasks of
    // kept tasks, level by level: they belong to what they are kept with.
    QList<Todo> keptTodos;
    // Kept records whose mutations show that the server may hold them although this device
    // holds no revision of theirs: a mutation in flight (a creation whose reply was lost may have
    // been applied), a conflict (the server answered with its version), or one based on a
    // revision (the record was on the server when it was made). A creation the server refused was
    // not stored there.
    QSet<QString> heldTodos;
    QSet<QString> heldCategories;
    // The kept tasks filed in the tree that hold a change of their own (or of their tag links or
    // key-task marks); the others are kept only as sub-tasks of those.
    QSet<QString> changedTodos;
    // What goes: the rest of the tree's tasks, tombstones and deleted sub-tasks included, and its
    // categories.
    QStringList goneTodos;
    QStringList goneCategories;
    bool operator==(const TreePlan &) const = default;
};

QSet<QString> heldOf(SqlConnection &c, qint64 userId, const QString &entityType, const QStringList &ids)
{
    const QStringList held = queryIdsInChunks(c,
        QStringLiteral("SELECT DISTINCT m.entityId FROM SyncV2PendingMutation m WHERE m.userId = ? AND "
                       "m.entityType = ? AND %1 AND m.entityId IN (%2)")
            .arg(SyncRecordRules::serverMayHoldRowSql(QStringLiteral("m")), QStringLiteral("%1")),
        { userId, entityType }, ids);
    return QSet<QString>(held.cbegin(), held.cend());
}

TreePlan planOn(SqlConnection &c, const QString &rootId, qint64 userId)
{
    TreePlan plan;
    const ResultSet root = c.query(
        QStringLiteral(
            "SELECT parentIndexId, ownerId FROM Category WHERE userId = ? AND categoryIndexId = ? LIMIT 1"),
        { userId, rootId });
    // A root not stored here still names the tasks filed under it.
    if (!root.isEmpty()) {
        // The server never gives a shared root a parent, so a parent here is this device's own
        // move, unsent or refused; a category named by membership rows is the shared root all the
        // same, and its tree must not outlive the membership here.
        if (!root.at(0, 0).text().isEmpty()
            && c.query(QStringLiteral("SELECT COUNT(*) FROM CategoryMember WHERE categoryId = ?"), { rootId })
                    .at(0, 0)
                    .integer()
                == 0) {
            plan.refusal = QStringLiteral("not a root category");
            return plan;
        }
        if (root.at(0, 1).integer() == userId) {
            plan.refusal = QStringLiteral("owned by this user");
            return plan;
        }
    }
    QHash<QString, QStringList> children;
    const ResultSet all = c.query(
        QStringLiteral("SELECT categoryIndexId, parentIndexId FROM Category WHERE userId = ?"), { userId });
    for (int r = 0; r < all.rowCount(); ++r) {
        const QString id = all.at(r, 0).text();
        if (!id.isEmpty()) {
            children[all.at(r, 1).text()].append(id);
        }
    }
    QSet<QString> seen;
    QStringList stack { rootId };
    while (!stack.isEmpty()) {
        const QString id = stack.takeLast();
        if (seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        plan.order.append(id);
        stack.append(children.value(id));
    }

    plan.keptCategories = queryRowsInChunks<CategoryEntity>(c,
        QStringLiteral("SELECT * FROM Category WHERE userId = ? AND categoryIndexId != ? AND ")
            + SyncRecordRules::holdsChangeSql(
                *SyncEntityDesc::byType(QStringLiteral("category")), QStringLiteral("Category"))
            + QStringLiteral(" AND categoryIndexId IN (%1)"),
        { userId, rootId }, plan.order);
    QHash<QString, qsizetype> walked;
    for (qsizetype i = 0; i < plan.order.size(); ++i) {
        walked.insert(plan.order.at(i), i);
    }
    std::sort(plan.keptCategories.begin(), plan.keptCategories.end(),
        [&](const CategoryEntity &a, const CategoryEntity &b) {
            return walked.value(a.categoryIndexId) < walked.value(b.categoryIndexId);
        });
    QSet<QString> keptCategorySet;
    for (const CategoryEntity &category : std::as_const(plan.keptCategories)) {
        keptCategorySet.insert(category.categoryIndexId);
    }
    for (const QString &id : std::as_const(plan.order)) {
        if (!keptCategorySet.contains(id)) {
            plan.goneCategories.append(id);
        }
    }

    const auto byId = [](const Todo &a, const Todo &b) { return a.todoIndexId < b.todoIndexId; };
    QList<Todo> level = queryRowsInChunks<Todo>(c,
        QStringLiteral("SELECT * FROM Todo WHERE userId = ? AND ") + todoHoldsChangeSql()
            + QStringLiteral(" AND categoryIndexId IN (%1)"),
        { userId }, plan.order);
    for (const Todo &todo : std::as_const(level)) {
        plan.changedTodos.insert(todo.todoIndexId);
    }
    QSet<QString> keptTodoSet;
    while (!level.isEmpty()) {
        std::sort(level.begin(), level.end(), byId);
        QStringList parents;
        for (const Todo &todo : std::as_const(level)) {
            if (!keptTodoSet.contains(todo.todoIndexId)) {
                keptTodoSet.insert(todo.todoIndexId);
                plan.keptTodos.append(todo);
                parents.append(todo.todoIndexId);
            }
        }
        // A deleted sub-task stays deleted: it goes with the tree, or stays as it is elsewhere.
        level = queryRowsInChunks<Todo>(c,
            QStringLiteral("SELECT * FROM Todo WHERE userId = ? AND syncState NOT IN (-1, -2) AND "
                           "parentIndexId IN (%1)"),
            { userId }, parents);
    }
    QStringList keptTodoIds;
    for (const Todo &todo : std::as_const(plan.keptTodos)) {
        keptTodoIds.append(todo.todoIndexId);
    }
    plan.heldTodos = heldOf(c, userId, QStringLiteral("todo"), keptTodoIds);
    plan.heldCategories = heldOf(
        c, userId, QStringLiteral("category"), QStringList(keptCategorySet.cbegin(), keptCategorySet.cend()));
    for (const QString &id : queryIdsInChunks(c,
             QStringLiteral("SELECT todoIndexId FROM Todo WHERE userId = ? AND categoryIndexId IN (%1)"),
             { userId }, plan.order)) {
        if (!keptTodoSet.contains(id)) {
            plan.goneTodos.append(id);
        }
    }
    std::sort(plan.goneTodos.begin(), plan.goneTodos.end());
    return plan;
}

// Where the kept records go, decided on the UI thread from a plan: the rows to write (the task
// rows stamped by the task repository) and the records that become new ones.
struct Placement
{
    Batch writes;
    QHash<QString, QString> newTodoIdOf;
    QHash<QString, QString> newCategoryIdOf;
    int keptInInboxCount = 0;
    int keptTopCategoryCount = 0;
};

// A kept record the server may already hold is filed there under the tree the user lost, so no
// change of it under its id is ever accepted again: it becomes a new record of the user's own,
// holding what the old one holds here, a category at the top level and a task in the inbox (or
// in its kept category, or under its kept parent). A record the server never had keeps its id
// and becomes the user's own in the same places.
QCoro::Task<Placement> placeKept(TreePlan plan, qint64 userId, qint64 nowMs)
{
    Placement out;
    const QSet<QString> inTree(plan.order.cbegin(), plan.order.cend());
    QHash<QString, QString> categoryIdOf;
    for (const CategoryEntity &category : std::as_const(plan.keptCategories)) {
        const QString &id = category.categoryIndexId;
        const bool copy = category.serverRev >= 1 || plan.heldCategories.contains(id);
        categoryIdOf.insert(id, copy ? GenerateUtil::generateIndexId() : id);
        if (copy) {
            out.newCategoryIdOf.insert(id, categoryIdOf.value(id));
        }
    }
    for (const CategoryEntity &category : std::as_const(plan.keptCategories)) {
        const QString id = categoryIdOf.value(category.categoryIndexId);
        const QString parent = categoryIdOf.value(category.parentIndexId);
        if (parent.isEmpty()) {
            ++out.keptTopCategoryCount;
        }
        if (out.newCategoryIdOf.contains(category.categoryIndexId)) {
            const CategoryEntity copy = category.copyWith({ .id = noId,
                .categoryIndexId = id,
                .parentIndexId = parent,
                .syncState = 0,
                .syncTime = nowMs,
                .uuid = 0,
                .version = 0,
                .ownerId = userId,
                .serverRev = 0,
                .lastModifiedBy = 0,
                .lastModifiedDeviceId = QString(),
                .syncConflictState = 0 });
            DaoSupport::addInsertIgnore(out.writes, QStringLiteral("Category"), copy.toJson());
        } else if (parent != category.parentIndexId || category.ownerId != userId) {
            out.writes.rawUpdate(
                QStringLiteral(
                    "UPDATE Category SET parentIndexId = ?, ownerId = ?, syncState = CASE syncState "
                    "WHEN 0 THEN 0 ELSE 1 END, syncTime = ?, version = version + 1, "
                    "syncConflictState = 0 WHERE userId = ? AND categoryIndexId = ?"),
                { parent, userId, nowMs, userId, id });
        }
    }

    QHash<QString, QString> todoIdOf;
    for (const Todo &todo : std::as_const(plan.keptTodos)) {
        const QString &id = todo.todoIndexId;
        const bool copy
            = inTree.contains(todo.categoryIndexId) && (todo.serverRev >= 1 || plan.heldTodos.contains(id));
        todoIdOf.insert(id, copy ? GenerateUtil::generateIndexId() : id);
        if (copy) {
            out.newTodoIdOf.insert(id, todoIdOf.value(id));
        }
    }
    CoreDataRepository &repository = CoreDataRepository::instance();
    for (const Todo &todo : std::as_const(plan.keptTodos)) {
        const bool filedInTree = inTree.contains(todo.categoryIndexId);
        Todo wanted = todo;
        // A sub-task filed outside the tree only follows its parent.
        wanted.parentIndexId
            = todoIdOf.value(todo.parentIndexId, filedInTree ? QString() : todo.parentIndexId);
        if (filedInTree) {
            wanted.categoryIndexId = categoryIdOf.value(todo.categoryIndexId);
            wanted.ownerId = userId;
            // An assignment belongs to the shared list: the user's own record has nobody else to
            // be assigned to.
            if (todo.assignedToUserId != userId && todo.assignedToUserId != 0) {
                wanted.assignedToUserId = 0;
                wanted.assignedByUserId = 0;
                wanted.assignedTime = 0;
            }
            if (wanted.categoryIndexId.isEmpty() && plan.changedTodos.contains(todo.todoIndexId)) {
                ++out.keptInInboxCount;
            }
        }
        if (out.newTodoIdOf.contains(todo.todoIndexId)) {
            QCoro::Task<Todo> copying = CoreDataService::instance().ownCopy(
                wanted, todoIdOf.value(todo.todoIndexId), wanted.parentIndexId);
            const Todo copy = co_await copying;
            co_await repository.insert(copy, false, out.writes);
        } else if (wanted != todo) {
            QCoro::Task<Todo> joining = repository.joinUpdate(wanted, out.writes);
            co_await joining;
        }
    }
    co_return out;
}

struct SubtreeJobResult
{
    SharedCategorySubtreeDeleteResult result;
    QString refusal;
    // The device changed the tree after it was read: nothing was written.
    bool stale = false;
};

// Inside the caller's transaction, while the device still holds what `plan` read: writes the kept
// records where `placed` puts them, has what names a record that became a new one on this
// device follow it (task-tag links, key-task marks, focus records), and removes the rest of the
// tree and the old rows of those records with every mutation and conflict of theirs, without
// any upload: the server keeps the shared tree.
SubtreeJobResult deleteSubtreeOn(SqlConnection &c, const QString &rootId, qint64 userId, qint64 nowMs,
    const TreePlan &plan, const Placement &placed)
{
    SubtreeJobResult out;
    if (!(planOn(c, rootId, userId) == plan)) {
        out.stale = true;
        return out;
    }
    if (!plan.refusal.isEmpty()) {
        out.refusal = plan.refusal;
        return out;
    }
    for (const Batch::Operation &op : placed.writes.operations()) {
        c.execute(op.sql, op.args);
    }
    for (auto it = placed.newTodoIdOf.cbegin(); it != placed.newTodoIdOf.cend(); ++it) {
        for (const char *table : { "TodoTag", "Trob", "Tomato" }) {
            c.execute(
                QStringLiteral("UPDATE %1 SET todoIndexId = ?, syncState = CASE syncState WHEN 100 THEN 1 "
                               "ELSE syncState END, syncTime = ?, version = version + 1 WHERE userId = ? "
                               "AND todoIndexId = ? AND syncState IN (0, 1, 100)")
                    .arg(QLatin1String(table)),
                { it.value(), nowMs, userId, it.key() });
        }
    }
    const QStringList goneTodos = plan.goneTodos + placed.newTodoIdOf.keys();
    QStringList goneCategories;
    const QSet<QString> gone(plan.goneCategories.cbegin(), plan.goneCategories.cend());
    for (const QString &id : plan.order) {
        if (gone.contains(id) || placed.newCategoryIdOf.contains(id)) {
            goneCategories.append(id);
        }
    }
    // A conflict of a removed record must not be asked about later: the answer "keep the
    // server's version" would bring the shared version back into a tree that is gone.
    const QString dropMutations = QStringLiteral(
        "DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND entityId IN (%1)");
    executeInChunks(c, dropMutations, { userId, QStringLiteral("todo") }, goneTodos);
    executeInChunks(c, dropMutations, { userId, QStringLiteral("category") }, goneCategories);
    out.result.deletedTodoCount = executeInChunks(c,
        QStringLiteral("DELETE FROM Todo WHERE userId = ? AND todoIndexId IN (%1)"), { userId }, goneTodos);
    out.result.deletedCategoryCount = executeInChunks(c,
        QStringLiteral("DELETE FROM Category WHERE userId = ? AND categoryIndexId IN (%1)"), { userId },
        goneCategories);
    out.result.deletedCategoryIds = goneCategories;
    out.result.keptTodoCount = int(plan.keptTodos.size());
    out.result.keptCategoryCount = int(plan.keptCategories.size());
    out.result.newTodoIdOf = placed.newTodoIdOf;
    out.result.newCategoryIdOf = placed.newCategoryIdOf;
    out.result.keptInInboxCount = placed.keptInInboxCount;
    out.result.keptTopCategoryCount = placed.keptTopCategoryCount;
    return out;
}

// What shows or holds a record that is now a new one follows it: the open detail page and its
// saves still to come, the task the focus timer is bound to, the category the list shows.
QCoro::Task<void> followNewIds(SharedCategorySubtreeDeleteResult result)
{
    if (!result.newTodoIdOf.isEmpty()) {
        DetailFieldSaver::instance().followIds(result.newTodoIdOf);
    }
    try {
        ProviderContainer &c = globalProviderContainer();
        if (!result.newTodoIdOf.isEmpty()) {
            c.read(currentTodoIndexIdProvider).followIds(result.newTodoIdOf);
            CurrentFocusTodoNotifier &focus = c.read(currentFocusTodoIndexIdProvider);
            if (result.newTodoIdOf.contains(focus.value())) {
                QCoro::Task<void> binding = focus.setTodoIndexId(result.newTodoIdOf.value(focus.value()));
                co_await binding;
            }
        }
        if (!result.newCategoryIdOf.isEmpty()
            && c.read(currentShowWhatProvider).value() == TaskPageShowWhat::category) {
            CurrentCategoryIndexIdNotifier &shown = c.read(currentCategoryIndexIdProvider);
            if (result.newCategoryIdOf.contains(shown.value())) {
                shown.setShowCategoryId(result.newCategoryIdOf.value(shown.value()));
            }
        }
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("delete shared subtree: following the new ids failed: ")
            + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<SharedCategorySubtreeDeleteResult> finishSubtreeDelete(
    QString rootId, qint64 userId, SubtreeJobResult out)
{
    if (!out.refusal.isEmpty()) {
        LogUtil::w(QStringLiteral("delete shared subtree skipped, root=") + rootId + QStringLiteral(": ")
            + out.refusal);
        co_return out.result;
    }
    LogUtil::d(
        QStringLiteral("delete shared subtree, root=%1, size=%2, todos=%3, kept=%4, keptCategories=%5, "
                       "newIds=%6")
            .arg(rootId)
            .arg(out.result.deletedCategoryIds.size())
            .arg(out.result.deletedTodoCount)
            .arg(out.result.keptTodoCount)
            .arg(out.result.keptCategoryCount)
            .arg(out.result.newTodoIdOf.size() + out.result.newCategoryIdOf.size()));
    for (const auto &[type, newIdOf] : { std::pair { "todo", &out.result.newTodoIdOf },
             std::pair { "category", &out.result.newCategoryIdOf } }) {
        for (auto it = newIdOf->cbegin(); it != newIdOf->cend(); ++it) {
            LogUtil::i(QStringLiteral("delete shared subtree: %1 %2 kept as %3")
                           .arg(QLatin1String(type), it.key(), it.value()));
        }
    }
    if (out.result.deletedTodoCount > 0 || out.result.keptTodoCount > 0) {
        CoreDataDao::instance().refreshStream();
    }
    if (out.result.deletedCategoryCount > 0 || out.result.keptCategoryCount > 0) {
        CategoryDao::instance().refreshStream();
    }
    if (!out.result.newTodoIdOf.isEmpty()) {
        TodoTagDao::instance().refreshStream();
        TrobDao::instance().refreshStream();
        TomatoDao::instance().refreshStream();
    }
    QCoro::Task<void> following = followNewIds(out.result);
    co_await following;
    if (out.result.keptTodoCount > 0 || out.result.keptCategoryCount > 0) {
        SyncV2All::startPushTask();
    }
    co_await SharedCategoryCleanupUtil::noteOrphanCleanupDue(userId);
    co_return out.result;
}

// The clean-up of the tree under `rootId`, storing `member` in the same transaction when given.
QCoro::Task<SharedCategorySubtreeDeleteResult> cleanUpTree(
    QString rootId, qint64 userId, std::optional<CategoryMember> member)
{
    const qint64 epoch = SyncEpoch::syncEpoch();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    for (int attempt = 1;; ++attempt) {
        const qint64 nowMs = Clock::instance().nowMs();
        std::function<TreePlan(SqlConnection &)> reading
            = [rootId, userId](SqlConnection &c) { return planOn(c, rootId, userId); };
        QCoro::Task<TreePlan> planning = db->run(std::move(reading));
        const TreePlan plan = co_await planning;
        QCoro::Task<Placement> placing = placeKept(plan, userId, nowMs);
        const Placement placed = co_await placing;
        std::function<SubtreeJobResult(SqlConnection &)> job
            = [rootId, userId, nowMs, plan, placed, member, epoch](SqlConnection &c) {
                  return c.immediateTransaction([&] {
                      if (member) {
                          SyncEpoch::requireCurrent(epoch);
                      }
                      SubtreeJobResult out = deleteSubtreeOn(c, rootId, userId, nowMs, plan, placed);
                      if (member && !out.stale) {
                          CategoryMemberDao::upsertOn(c, *member);
                      }
                      return out;
                  });
              };
        QCoro::Task<SubtreeJobResult> running = db->run(std::move(job));
        const SubtreeJobResult out = co_await running;
        if (!out.stale) {
            QCoro::Task<SharedCategorySubtreeDeleteResult> finishing
                = finishSubtreeDelete(rootId, userId, out);
            co_return co_await finishing;
        }
        if (attempt == kPlanAttempts) {
            throw std::runtime_error("the shared tree kept changing during its clean-up");
        }
        LogUtil::d(QStringLiteral("delete shared subtree: changed while it was read, reading again, root=")
            + rootId);
    }
}

} // namespace

QCoro::Task<SharedCategorySubtreeDeleteResult> SharedCategoryCleanupUtil::deleteCategorySubtreeAndTodos(
    QString rootId, qint64 userId)
{
    if (userId <= 0 || rootId.isEmpty()) {
        co_return SharedCategorySubtreeDeleteResult {};
    }
    QCoro::Task<SharedCategorySubtreeDeleteResult> cleaning = cleanUpTree(rootId, userId, std::nullopt);
    co_return co_await cleaning;
}

QCoro::Task<SharedCategorySubtreeDeleteResult> SharedCategoryCleanupUtil::storeMemberAndDeleteSubtree(
    CategoryMember member, qint64 userId)
{
    QCoro::Task<SharedCategorySubtreeDeleteResult> cleaning = cleanUpTree(member.categoryId, userId, member);
    co_return co_await cleaning;
}

QString SharedCategoryCleanupUtil::keptWording(SharedCategorySubtreeDeleteResult result)
{
    QStringList kept;
    if (result.keptInInboxCount > 0) {
        kept.append(QStringLiteral("%1 条未同步的修改已另存到收集箱").arg(result.keptInInboxCount));
    }
    if (result.keptTopCategoryCount > 0) {
        kept.append(QStringLiteral("%1 个未同步的清单已另存为顶层清单").arg(result.keptTopCategoryCount));
    }
    return kept.join(QStringLiteral("，"));
}

QString SharedCategoryCleanupUtil::removalNotice(QString title, SharedCategorySubtreeDeleteResult result)
{
    QString text = QStringLiteral("您已被创建者从『") + (title.isEmpty() ? QStringLiteral("该清单") : title)
        + QStringLiteral("』移出共享清单，已为您清理本地数据");
    if (const QString kept = keptWording(result); !kept.isEmpty()) {
        text += QStringLiteral("；") + kept;
    }
    return text + QStringLiteral("。");
}

QCoro::Task<void> SharedCategoryCleanupUtil::cleanupOrphanTodoTagsAndTrobsAfterSharedLeave(qint64 userId)
{
    if (userId <= 0) {
        co_return;
    }
    const QList<TodoTag> links = co_await TodoTagDao::instance().queryOrphanTodoTags(userId);
    const QList<Trob> marks = co_await TrobDao::instance().queryOrphanTrobs(userId);
    if (links.isEmpty() && marks.isEmpty()) {
        co_return;
    }
    const qint64 nowMs = Clock::instance().nowMs();
    if (!links.isEmpty()) {
        LogUtil::d(
            QStringLiteral("sync v2 orphan todo_tag cleanup start, count=") + QString::number(links.size()));
        QStringList ids;
        for (const TodoTag &link : links) {
            co_await TodoTagDao::instance().update(
                link.copyWith({ .syncState = -1, .syncTime = nowMs, .version = link.version + 1 }));
            ids.append(link.todoTagIndexId);
        }
        TodoTagDao::instance().refreshStream();
        co_await SyncV2IntentEnqueueService::instance().enqueueUpsertMany(ids, QStringLiteral("todo_tag"));
    }
    if (!marks.isEmpty()) {
        LogUtil::d(
            QStringLiteral("sync v2 orphan trob cleanup start, count=") + QString::number(marks.size()));
        QStringList ids;
        for (const Trob &mark : marks) {
            co_await TrobDao::instance().update(
                mark.copyWith({ .syncState = -1, .syncTime = nowMs, .version = mark.version + 1 }), false);
            ids.append(mark.trobIndexId);
        }
        TrobDao::instance().refreshStream();
        co_await SyncV2IntentEnqueueService::instance().enqueueUpsertMany(ids, QStringLiteral("trob"));
    }
    SyncV2All::startPushTask();
}

QCoro::Task<void> SharedCategoryCleanupUtil::noteOrphanCleanupDue(qint64 userId)
{
    co_await SpUtil::putInt(kOrphanCleanupDueKey, userId);
}

bool SharedCategoryCleanupUtil::orphanCleanupDue(qint64 userId)
{
    return userId > 0 && SpUtil::getInt(kOrphanCleanupDueKey, 0) == userId;
}

QCoro::Task<void> SharedCategoryCleanupUtil::runDueOrphanCleanup(qint64 userId)
{
    if (!orphanCleanupDue(userId)) {
        co_return;
    }
    // Forgotten only once the retire is done: a run cut short retires again next time, and the
    // retire skips what it already retired.
    co_await cleanupOrphanTodoTagsAndTrobsAfterSharedLeave(userId);
    if (orphanCleanupDue(userId)) {
        co_await SpUtil::remove(kOrphanCleanupDueKey);
    }
}

} // namespace tarnwick
