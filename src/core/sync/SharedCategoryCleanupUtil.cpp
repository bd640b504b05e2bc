#include "core/sync/SharedCategoryCleanupUtil.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TrobDao.h"
#include "core/model/TodoTag.h"
#include "core/model/Trob.h"
#include "core/sync/SyncDownloadApply.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"

#include <QHash>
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

SubtreeJobResult deleteSubtreeOn(SqlConnection &c, const QString &rootId, qint64 userId, qint64 nowMs)
{
    SubtreeJobResult out;
    const ResultSet root = c.query(
        QStringLiteral(
            "SELECT parentIndexId, ownerId FROM Category WHERE userId = ? AND categoryIndexId = ? LIMIT 1"),
        { userId, rootId });
    if (root.isEmpty()) {
        out.refusal = QStringLiteral("not stored here");
        return out;
    }
    // The server never gives a shared root a parent, so a parent here is this device's own move,
    // unsent or refused; a category named by membership rows is the shared root all the same, and
    // its tree must not outlive the membership here.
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
    QHash<QString, QStringList> children;
    const ResultSet all = c.query(
        QStringLiteral("SELECT categoryIndexId, parentIndexId FROM Category WHERE userId = ?"), { userId });
    for (int r = 0; r < all.rowCount(); ++r) {
        const QString id = all.at(r, 0).text();
        if (!id.isEmpty()) {
            children[all.at(r, 1).text()].append(id);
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
    out.result.deletedCategoryIds = order;

    // Tasks this device never uploaded exist nowhere else: they stay, with their sub-tasks.
    QStringList kept = queryIdsInChunks(c,
        QStringLiteral(
            "SELECT todoIndexId FROM Todo WHERE userId = ? AND serverRev < 1 AND syncState IN (0, 1) AND "
            "categoryIndexId IN (%1)"),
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

    c.immediateTransaction([&] {
        out.result.keptTodoCount = executeInChunks(c,
            QStringLiteral(
                "UPDATE Todo SET categoryIndexId = '', syncState = 1, syncTime = ?, version = version + 1 "
                "WHERE userId = ? AND todoIndexId IN (%1)"),
            { nowMs, userId }, kept);
        out.result.deletedTodoCount = executeInChunks(c,
            QStringLiteral("DELETE FROM Todo WHERE userId = ? AND categoryIndexId IN (%1)"), { userId },
            order);
        out.result.deletedCategoryCount = executeInChunks(c,
            QStringLiteral("DELETE FROM Category WHERE userId = ? AND categoryIndexId IN (%1)"), { userId },
            order);
    });
    return out;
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
    std::function<SubtreeJobResult(SqlConnection &)> job
        = [rootId, userId, nowMs](SqlConnection &c) { return deleteSubtreeOn(c, rootId, userId, nowMs); };
    QCoro::Task<SubtreeJobResult> running = db->run(std::move(job));
    const SubtreeJobResult out = co_await running;
    if (!out.refusal.isEmpty()) {
        LogUtil::w(QStringLiteral("delete shared subtree skipped, root=") + rootId + QStringLiteral(": ")
            + out.refusal);
        co_return out.result;
    }
    LogUtil::d(QStringLiteral("delete shared subtree, root=%1, size=%2, todos=%3, kept=%4")
                   .arg(rootId)
                   .arg(out.result.deletedCategoryIds.size())
                   .arg(out.result.deletedTodoCount)
                   .arg(out.result.keptTodoCount));
    if (out.result.deletedTodoCount > 0 || out.result.keptTodoCount > 0) {
        CoreDataDao::instance().refreshStream();
    }
    if (out.result.deletedCategoryCount > 0) {
        CategoryDao::instance().refreshStream();
    }
    if (out.result.keptTodoCount > 0) {
        SyncV2All::startPushTask();
    }
    co_await noteOrphanCleanupDue(userId);
    co_return out.result;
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
