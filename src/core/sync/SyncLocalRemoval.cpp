#include "core/sync/SyncLocalRemoval.h"

#include "core/base/SpUtil.h"
#include "core/db/Batch.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncV2PendingMutationDao.h"

#include <QSet>

namespace tarnwick {

namespace {
// The rows of `desc`'s table the server cannot have, as an SQL condition followed by its
// arguments: the user's, live and unsent, without a revision, and no mutation of theirs but
// `except` shows that the server may hold them.
QString neverStoredRule(const SyncEntityDesc &desc)
{
    return QStringLiteral(
        "userId = ? AND syncState IN (0, 1) AND IFNULL(serverRev, 0) < 1 AND NOT EXISTS (SELECT 1 FROM "
        "SyncV2PendingMutation m WHERE m.userId = ? AND m.entityType = ? AND m.entityId = %1.%2 AND "
        "m.mutationId != ? AND %3)")
        .arg(desc.table, QString::fromLatin1(desc.idField), SyncLocalRemoval::serverMayHoldRule());
}

QList<FieldValue> neverStoredArgs(const SyncEntityDesc &desc, qint64 userId, const QString &except)
{
    return { userId, userId, desc.entityType, except };
}

// Runs on the worker, in the caller's transaction: the type of each record removed.
QStringList dropGivenUpCreationOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
    qint64 syncTime, qint64 version, const QString &mutationId, qint64 userId)
{
    const QString idColumn = QString::fromLatin1(desc.idField);
    const ResultSet asRefused = c.query(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND syncTime = ? AND version = ? AND ")
                .arg(desc.table, idColumn)
            + neverStoredRule(desc),
        QList<FieldValue> { id, syncTime, version } + neverStoredArgs(desc, userId, mutationId));
    if (asRefused.isEmpty()) {
        return {};
    }
    QList<std::pair<const SyncEntityDesc *, QString>> gone { { &desc, id } };
    QSet<QString> seen { desc.entityType + QLatin1Char('\n') + id };
    for (qsizetype i = 0; i < gone.size(); ++i) {
        const auto [parent, parentId] = gone.at(i);
        for (const SyncEntityDesc &child : SyncEntityDesc::all()) {
            for (const SyncEntityDesc::ParentRef &ref : child.parents) {
                if (ref.entityType != parent->entityType) {
                    continue;
                }
                const ResultSet rows = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND ")
                                                       .arg(QString::fromLatin1(child.idField), child.table,
                                                           QString::fromLatin1(ref.field))
                        + neverStoredRule(child),
                    QList<FieldValue> { parentId } + neverStoredArgs(child, userId, mutationId));
                for (int r = 0; r < rows.rowCount(); ++r) {
                    const QString childId = rows.at(r, 0).text();
                    if (!childId.isEmpty() && !seen.contains(child.entityType + QLatin1Char('\n') + childId)) {
                        seen.insert(child.entityType + QLatin1Char('\n') + childId);
                        gone.append({ &child, childId });
                    }
                }
            }
        }
    }
    QStringList types;
    for (const auto &[d, goneId] : std::as_const(gone)) {
        c.execute(QStringLiteral(
                      "DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND entityId = ?"),
            { userId, d->entityType, goneId });
        c.execute(QStringLiteral("DELETE FROM %1 WHERE userId = ? AND %2 = ?")
                      .arg(d->table, QString::fromLatin1(d->idField)),
            { userId, goneId });
        types.append(d->entityType);
    }
    return types;
}
} // namespace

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

QString SyncLocalRemoval::serverMayHoldRule()
{
    return QStringLiteral("(state IN ('inflight', 'conflict') OR baseRev >= 1)");
}

QCoro::Task<int> SyncLocalRemoval::dropGivenUpCreation(
    QString entityType, QString entityId, qint64 syncTime, qint64 version, QString mutationId)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    if (!desc || userId <= 0 || entityId.isEmpty()) {
        co_return 0;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<QStringList(SqlConnection &)> job = [desc, entityId, syncTime, version, mutationId,
                                                             userId](SqlConnection &c) {
        return c.immediateTransaction(
            [&] { return dropGivenUpCreationOn(c, *desc, entityId, syncTime, version, mutationId, userId); });
    };
    QCoro::Task<QStringList> dropping = db->run(std::move(job));
    const QStringList types = co_await dropping;
    for (const QString &type : QSet<QString>(types.cbegin(), types.cend())) {
        ChangeHub::instance().notify(SyncEntityDesc::byType(type)->stream);
    }
    co_return int(types.size());
}

} // namespace tarnwick
