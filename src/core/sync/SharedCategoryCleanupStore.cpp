// The writes of one clean-up of a lost shared tree, in its transaction.

#include "core/sync/SharedCategoryCleanupInternal.h"

#include "core/db/ResultSet.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"

namespace tarnwick::sharedcleanup {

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

namespace {

// What names the task `from`, which became the new record `to`, follows it as an edit of its own
// (a new record stays new), written row by row as the type's data-access object writes an edit;
// a deletion stays with the old id and leaves with it.
template <typename Record>
void followTask(SqlConnection &c, const QString &type, qint64 userId, const QString &from, const QString &to,
    qint64 nowMs, void (*addUpdate)(Batch &, const Record &))
{
    const SyncEntityDesc &desc = *SyncEntityDesc::byType(type);
    const ResultSet rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND todoIndexId = ? AND "
                                                  "syncState IN (0, 1, 100)")
                                       .arg(desc.table),
        { userId, from });
    Batch writes;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Record row = Record::fromJson(rows.rowMap(r));
        row.todoIndexId = to;
        addUpdate(writes, EditStamp::of(desc, row, nowMs));
    }
    writes.runOn(c);
}

} // namespace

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
    placed.writes.runOn(c);
    for (auto it = placed.newTodoIdOf.cbegin(); it != placed.newTodoIdOf.cend(); ++it) {
        followTask<TodoTag>(
            c, QStringLiteral("todo_tag"), userId, it.key(), it.value(), nowMs, &TodoTagDao::addUpdate);
        followTask<Trob>(c, QStringLiteral("trob"), userId, it.key(), it.value(), nowMs, &TrobDao::addUpdate);
        followTask<Tomato>(
            c, QStringLiteral("tomato"), userId, it.key(), it.value(), nowMs, &TomatoDao::addUpdate);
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

} // namespace tarnwick::sharedcleanup
