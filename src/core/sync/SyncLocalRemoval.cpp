#include "core/sync/SyncLocalRemoval.h"

#include "core/base/SpUtil.h"
#include "core/db/Batch.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/sync/SyncV2PendingMutationDao.h"

namespace tarnwick {

QCoro::Task<bool> SyncLocalRemoval::dropIfNeverSent(
    QString entityType, QString table, QString idColumn, QString entityId)
{
    if (entityId.isEmpty()) {
        co_return false;
    }
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const QString inFlight = QStringLiteral(
        "EXISTS (SELECT 1 FROM SyncV2PendingMutation m WHERE m.userId = ? AND m.entityType = ? "
        "AND m.entityId = ? AND m.state = 'inflight')");
    Batch batch;
    batch.rawDelete(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND syncState = 0 AND IFNULL(serverRev, 0) < 1 "
                       "AND NOT %3")
            .arg(table, idColumn, inFlight),
        { entityId, userId, entityType, entityId });
    batch.rawDelete(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? "
                                   "AND entityId = ? AND state = 'pending' AND NOT EXISTS "
                                   "(SELECT 1 FROM %1 WHERE %2 = ?)")
                        .arg(table, idColumn),
        { userId, entityType, entityId, entityId });
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<QList<qint64>> committing = db->commit(batch);
    const QList<qint64> changed = co_await committing;
    co_return !changed.isEmpty() && changed.first() > 0;
}

QCoro::Task<bool> SyncLocalRemoval::hasMutationInFlight(QString entityType, QString entityId)
{
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    if (userId <= 0 || entityId.isEmpty()) {
        co_return false;
    }
    QCoro::Task<std::optional<SyncV2PendingMutation>> reading
        = SyncV2PendingMutationDao::instance().queryInflightByEntity(entityId, entityType, userId);
    co_return (co_await reading).has_value();
}

} // namespace tarnwick
