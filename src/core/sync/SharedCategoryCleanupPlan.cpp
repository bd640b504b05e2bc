// What the clean-up of a lost shared tree keeps and where it puts it: the records holding a
// change the server never had, and the new records of the user's own that those the server may
// already hold become.

#include "core/sync/SharedCategoryCleanupInternal.h"

#include "core/categories/CategoryRepository.h"
#include "core/db/CategoryDao.h"
#include "core/db/ResultSet.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick::sharedcleanup {

namespace {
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

QSet<QString> heldOf(SqlConnection &c, qint64 userId, const QString &entityType, const QStringList &ids)
{
    const QStringList held = queryIdsInChunks(c,
        QStringLiteral("SELECT DISTINCT m.entityId FROM SyncV2PendingMutation m WHERE m.userId = ? AND "
                       "m.entityType = ? AND %1 AND m.entityId IN (%2)")
            .arg(SyncRecordRules::serverMayHoldRowSql(QStringLiteral("m")), QStringLiteral("%1")),
        { userId, entityType }, ids);
    return QSet<QString>(held.cbegin(), held.cend());
}
} // namespace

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
            // A new list of the user's own, stamped as the repository stamps one, in the list's place.
            const CategoryEntity copy = category.copyWith({ .id = noId,
                .categoryIndexId = id,
                .parentIndexId = parent,
                .syncState = 0,
                .uuid = 0,
                .version = 0,
                .ownerId = userId,
                .serverRev = 0,
                .lastModifiedBy = 0,
                .lastModifiedDeviceId = QString(),
                .syncConflictState = 0 });
            CategoryDao::addInsert(out.writes, CategoryRepository::stampedNew(copy, category.trend, userId, nowMs));
        } else if (parent != category.parentIndexId || category.ownerId != userId) {
            // The row as the plan read it, which the clean-up's transaction checks is still there.
            CategoryDao::addUpdate(out.writes,
                CategoryRepository::stampedEdit(
                    category.copyWith({ .parentIndexId = parent, .ownerId = userId, .syncConflictState = 0 }),
                    nowMs));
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

} // namespace tarnwick::sharedcleanup
