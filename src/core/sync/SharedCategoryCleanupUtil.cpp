#include "core/sync/SharedCategoryCleanupUtil.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TrobDao.h"
#include "core/model/TodoTag.h"
#include "core/model/Trob.h"
#include "core/sync/SyncDownloadApply.h"
#include "core/sync/SyncEpoch.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

namespace tarnwick {

namespace {

constexpr int kCleanupInChunk = 500;

// The user whose orphan retire is due, kept in the settings so that a quit before the download
// that reaches the end does not leave the orphans for good.
const QString kOrphanCleanupDueKey = QStringLiteral("sync_v2_orphan_cleanup_due_user");

// Runs `sql` (its IN list at the end, written as %1) once per chunk of `ids`, after `leading`.
int executeInChunks(
    SqlConnection &c, const QString &sql, const QList<FieldValue> &leading, const QStringList &ids)
{
    int changed = 0;
    for (qsizetype from = 0; from < ids.size(); from += kCleanupInChunk) {
        const qsizetype n = std::min<qsizetype>(kCleanupInChunk, ids.size() - from);
        QList<FieldValue> args = leading;
        for (qsizetype i = 0; i < n; ++i) {
            args.append(ids.at(from + i));
        }
        changed += c.execute(sql.arg(SyncDownloadApply::_inPlaceholders(int(n))), args);
    }
    return changed;
}

QStringList queryIdsInChunks(
    SqlConnection &c, const QString &sql, const QList<FieldValue> &leading, const QStringList &ids)
{
    QStringList found;
    for (qsizetype from = 0; from < ids.size(); from += kCleanupInChunk) {
        const qsizetype n = std::min<qsizetype>(kCleanupInChunk, ids.size() - from);
        QList<FieldValue> args = leading;
        for (qsizetype i = 0; i < n; ++i) {
            args.append(ids.at(from + i));
        }
        const ResultSet rows = c.query(sql.arg(SyncDownloadApply::_inPlaceholders(int(n))), args);
        for (int r = 0; r < rows.rowCount(); ++r) {
            found.append(rows.at(r, 0).text());
        }
    }
    return found;
}

struct SubtreeJobResult
{
    SharedCategorySubtreeDeleteResult result;
    QString refusal;
};

// A kept record's queued or in-flight mutation goes where the record now is. Only the place is
// rewritten: the rest stays as it was sent (a resend of a lost reply is judged as what it was),
// and the record's newer stamp has the move itself sent once this mutation is answered.
void rewriteMovedPayloads(
    SqlConnection &c, qint64 userId, const QString &entityType, const QString &placeKey, const QStringList &ids)
{
    for (qsizetype from = 0; from < ids.size(); from += kCleanupInChunk) {
        const QStringList part = ids.mid(from, kCleanupInChunk);
        QList<FieldValue> args { userId, entityType };
        for (const QString &id : part) {
            args.append(id);
        }
        const ResultSet rows = c.query(
            QStringLiteral("SELECT mutationId, payloadJson FROM SyncV2PendingMutation WHERE userId = ? AND "
                           "entityType = ? AND state IN ('pending', 'inflight') AND entityId IN (%1)")
                .arg(SyncDownloadApply::_inPlaceholders(int(part.size()))),
            args);
        for (int r = 0; r < rows.rowCount(); ++r) {
            QJsonObject payload = SyncV2PendingMutationDao::safeDecodePayloadJson(rows.at(r, 1).text());
            payload.insert(placeKey, QString());
            c.execute(QStringLiteral("UPDATE SyncV2PendingMutation SET payloadJson = ? WHERE mutationId = ?"),
                { QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), rows.at(r, 0).text() });
        }
    }
}

// Inside the caller's transaction. Removes the lost tree from this device, except what holds a
// change the server never had: a category or task made here and never uploaded, or changed here
// and not sent yet (with a task's sub-tasks). They exist nowhere else, so they stay as the user's
// own: a kept category whose parent goes becomes a top category, a kept task whose category goes
// moves to the inbox, and their queued mutations are rewritten to that place in the same
// transaction. A category that stays keeps only such tasks: the others are the shared tree's,
// which the user can no longer reach and the server keeps. The shared root itself always goes.
SubtreeJobResult deleteSubtreeOn(SqlConnection &c, const QString &rootId, qint64 userId, qint64 nowMs)
{
    SubtreeJobResult out;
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
            out.refusal = QStringLiteral("not a root category");
            return out;
        }
        if (root.at(0, 1).integer() == userId) {
            out.refusal = QStringLiteral("owned by this user");
            return out;
        }
    }
    QHash<QString, QStringList> children;
    QHash<QString, QString> parentOf;
    const ResultSet all = c.query(
        QStringLiteral("SELECT categoryIndexId, parentIndexId FROM Category WHERE userId = ?"), { userId });
    for (int r = 0; r < all.rowCount(); ++r) {
        const QString id = all.at(r, 0).text();
        if (!id.isEmpty()) {
            children[all.at(r, 1).text()].append(id);
            parentOf.insert(id, all.at(r, 1).text());
        }
    }
    QStringList order;
    QSet<QString> seen;
    QStringList stack { rootId };
    while (!stack.isEmpty()) {
        const QString id = stack.takeLast();
        if (seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        order.append(id);
        stack.append(children.value(id));
    }

    // A change the server never had: unsent (0, 1), or never uploaded and not deleted here.
    const QString holdsChange = QStringLiteral("(syncState IN (0, 1) OR (serverRev < 1 AND syncState NOT IN (-1, -2)))");
    const QStringList keptCategories = queryIdsInChunks(c,
        QStringLiteral("SELECT categoryIndexId FROM Category WHERE userId = ? AND categoryIndexId != ? AND ")
            + holdsChange + QStringLiteral(" AND categoryIndexId IN (%1)"),
        { userId, rootId }, order);
    const QSet<QString> keptCategorySet(keptCategories.cbegin(), keptCategories.cend());
    QStringList gone;
    for (const QString &id : order) {
        if (!keptCategorySet.contains(id)) {
            gone.append(id);
        }
    }
    QStringList movedCategories;
    for (const QString &id : keptCategories) {
        if (!keptCategorySet.contains(parentOf.value(id))) {
            movedCategories.append(id);
        }
    }

    QStringList kept = queryIdsInChunks(c,
        QStringLiteral("SELECT todoIndexId FROM Todo WHERE userId = ? AND ") + holdsChange
            + QStringLiteral(" AND categoryIndexId IN (%1)"),
        { userId }, order);
    QSet<QString> keptSet(kept.cbegin(), kept.cend());
    for (QStringList level = kept; !level.isEmpty();) {
        QStringList next;
        for (const QString &id : queryIdsInChunks(c,
                 QStringLiteral("SELECT todoIndexId FROM Todo WHERE userId = ? AND parentIndexId IN (%1)"),
                 { userId }, level)) {
            if (!keptSet.contains(id)) {
                keptSet.insert(id);
                kept.append(id);
                next.append(id);
            }
        }
        level = next;
    }
    // Of the kept tasks, those filed in a category that goes move to the inbox.
    const QSet<QString> goneSet(gone.cbegin(), gone.cend());
    QStringList movedTasks;
    for (qsizetype from = 0; from < kept.size(); from += kCleanupInChunk) {
        const QStringList part = kept.mid(from, kCleanupInChunk);
        QList<FieldValue> args { userId };
        for (const QString &id : part) {
            args.append(id);
        }
        const ResultSet rows
            = c.query(QStringLiteral("SELECT todoIndexId, categoryIndexId FROM Todo WHERE userId = ? AND todoIndexId IN (%1)")
                          .arg(SyncDownloadApply::_inPlaceholders(int(part.size()))),
                args);
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (goneSet.contains(rows.at(r, 1).text())) {
                movedTasks.append(rows.at(r, 0).text());
            }
        }
    }

    out.result.keptCategoryCount = int(keptCategories.size());
    // A moved record is the user's own from now on: a conflict with the shared version, which the
    // user can no longer reach, is over, and the record goes up as it now is.
    out.result.keptTodoCount = executeInChunks(c,
        QStringLiteral("UPDATE Todo SET categoryIndexId = '', syncState = 1, syncTime = ?, version = version + 1, "
                       "syncConflictState = 0 WHERE userId = ? AND todoIndexId IN (%1)"),
        { nowMs, userId }, movedTasks);
    executeInChunks(c,
        QStringLiteral("UPDATE Category SET parentIndexId = '', syncState = 1, syncTime = ?, version = version + 1, "
                       "syncConflictState = 0 WHERE userId = ? AND categoryIndexId IN (%1)"),
        { nowMs, userId }, movedCategories);
    rewriteMovedPayloads(c, userId, QStringLiteral("todo"), QStringLiteral("categoryIndexId"), movedTasks);
    rewriteMovedPayloads(c, userId, QStringLiteral("category"), QStringLiteral("parentIndexId"), movedCategories);
    QStringList goneTasks;
    for (const QString &id : queryIdsInChunks(c,
             QStringLiteral("SELECT todoIndexId FROM Todo WHERE userId = ? AND categoryIndexId IN (%1)"), { userId },
             order)) {
        if (!keptSet.contains(id)) {
            goneTasks.append(id);
        }
    }
    // Neither a removed record's conflict nor a moved one's may be asked about later: the answer
    // "keep the server's version" would bring the shared version back into a tree that is gone.
    const QString dropConflicts = QStringLiteral(
        "DELETE FROM SyncV2PendingMutation WHERE userId = ? AND state = 'conflict' AND entityType = ? "
        "AND entityId IN (%1)");
    executeInChunks(c, dropConflicts, { userId, QStringLiteral("todo") }, goneTasks + movedTasks);
    executeInChunks(c, dropConflicts, { userId, QStringLiteral("category") }, gone + movedCategories);
    out.result.deletedTodoCount = executeInChunks(c,
        QStringLiteral("DELETE FROM Todo WHERE userId = ? AND todoIndexId IN (%1)"), { userId }, goneTasks);
    out.result.deletedCategoryCount = executeInChunks(c,
        QStringLiteral("DELETE FROM Category WHERE userId = ? AND categoryIndexId IN (%1)"), { userId }, gone);
    out.result.deletedCategoryIds = gone;
    return out;
}

QCoro::Task<SharedCategorySubtreeDeleteResult> finishSubtreeDelete(
    QString rootId, qint64 userId, SubtreeJobResult out)
{
    if (!out.refusal.isEmpty()) {
        LogUtil::w(QStringLiteral("delete shared subtree skipped, root=") + rootId + QStringLiteral(": ")
            + out.refusal);
        co_return out.result;
    }
    LogUtil::d(QStringLiteral("delete shared subtree, root=%1, size=%2, todos=%3, kept=%4, keptCategories=%5")
                   .arg(rootId)
                   .arg(out.result.deletedCategoryIds.size())
                   .arg(out.result.deletedTodoCount)
                   .arg(out.result.keptTodoCount)
                   .arg(out.result.keptCategoryCount));
    if (out.result.deletedTodoCount > 0 || out.result.keptTodoCount > 0) {
        CoreDataDao::instance().refreshStream();
    }
    if (out.result.deletedCategoryCount > 0 || out.result.keptCategoryCount > 0) {
        CategoryDao::instance().refreshStream();
    }
    if (out.result.keptTodoCount > 0 || out.result.keptCategoryCount > 0) {
        SyncV2All::startPushTask();
    }
    co_await SharedCategoryCleanupUtil::noteOrphanCleanupDue(userId);
    co_return out.result;
}

} // namespace

QCoro::Task<SharedCategorySubtreeDeleteResult> SharedCategoryCleanupUtil::deleteCategorySubtreeAndTodos(
    QString rootId, qint64 userId)
{
    if (userId <= 0 || rootId.isEmpty()) {
        co_return SharedCategorySubtreeDeleteResult {};
    }
    const qint64 nowMs = Clock::instance().nowMs();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<SubtreeJobResult(SqlConnection &)> job = [rootId, userId, nowMs](SqlConnection &c) {
        return c.immediateTransaction([&] { return deleteSubtreeOn(c, rootId, userId, nowMs); });
    };
    QCoro::Task<SubtreeJobResult> running = db->run(std::move(job));
    const SubtreeJobResult out = co_await running;
    QCoro::Task<SharedCategorySubtreeDeleteResult> finishing = finishSubtreeDelete(rootId, userId, out);
    co_return co_await finishing;
}

QCoro::Task<SharedCategorySubtreeDeleteResult> SharedCategoryCleanupUtil::storeMemberAndDeleteSubtree(
    CategoryMember member, qint64 userId)
{
    const qint64 nowMs = Clock::instance().nowMs();
    const qint64 epoch = SyncEpoch::syncEpoch();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<SubtreeJobResult(SqlConnection &)> job = [member, userId, nowMs, epoch](SqlConnection &c) {
        return c.immediateTransaction([&] {
            SyncEpoch::requireCurrent(epoch);
            CategoryMemberDao::upsertOn(c, member);
            return deleteSubtreeOn(c, member.categoryId, userId, nowMs);
        });
    };
    QCoro::Task<SubtreeJobResult> running = db->run(std::move(job));
    const SubtreeJobResult out = co_await running;
    QCoro::Task<SharedCategorySubtreeDeleteResult> finishing
        = finishSubtreeDelete(member.categoryId, userId, out);
    co_return co_await finishing;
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
