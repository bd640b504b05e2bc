#pragma once

// The parts of the local clean-up of a shared category tree (SharedCategoryCleanupUtil), each in
// a file of its own: what is kept and where it goes (SharedCategoryCleanupPlan.cpp), the writes of
// one clean-up in its transaction (SharedCategoryCleanupStore.cpp), and what follows a record that
// became a new one and what the user is told (SharedCategoryCleanupNotices.cpp).

#include "core/db/Batch.h"
#include "core/db/DaoSupport.h"
#include "core/db/SqlConnection.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"
#include "core/sync/SharedCategoryCleanupUtil.h"
#include "core/sync/SyncDownloadApply.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace tarnwick::sharedcleanup {

constexpr int kCleanupInChunk = 500;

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

// Runs `sql` once per chunk of `ids`; how many rows it changed.
int executeInChunks(
    SqlConnection &c, const QString &sql, const QList<FieldValue> &leading, const QStringList &ids);
// The first column of `sql`'s rows, over every chunk of `ids`.
QStringList queryIdsInChunks(
    SqlConnection &c, const QString &sql, const QList<FieldValue> &leading, const QStringList &ids);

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

// Reads what this device holds of the tree under `rootId` (a root not stored here still names the
// tasks filed under it), or why it is not cleaned up. Runs on the worker.
TreePlan planOn(SqlConnection &c, const QString &rootId, qint64 userId);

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

// Where the kept records of `plan` go (see SharedCategoryCleanupPlan.cpp).
QCoro::Task<Placement> placeKept(TreePlan plan, qint64 userId, qint64 nowMs);

struct SubtreeJobResult
{
    SharedCategorySubtreeDeleteResult result;
    QString refusal;
    // The device changed the tree after it was read: nothing was written.
    bool stale = false;
};

// Writes one clean-up (see SharedCategoryCleanupStore.cpp). Runs on the worker.
SubtreeJobResult deleteSubtreeOn(SqlConnection &c, const QString &rootId, qint64 userId, qint64 nowMs,
    const TreePlan &plan, const Placement &placed);

// What shows or holds a record that is now a new one follows it (see
// SharedCategoryCleanupNotices.cpp).
QCoro::Task<void> followNewIds(SharedCategorySubtreeDeleteResult result);

} // namespace tarnwick::sharedcleanup
