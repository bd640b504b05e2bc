#include "core/sync/SyncLocalRemoval.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/Batch.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/Database.h"
#include "core/db/SqlBuilder.h"
#include "core/db/SqlConnection.h"
#include "core/model/Todo.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/tasks/CoreDataStamp.h"

#include <QSet>

namespace tarnwick {

namespace {
// What leaving this device with a given-up creation did: the type of each record removed, and of
// each record moved out from under it or marked deleted.
struct GivenUpDrop
{
    QStringList removedTypes;
    QStringList changedTypes;
};

// Removes the record's row and its mutations. Runs on the worker.
void removeOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId)
{
    c.execute(QStringLiteral(
                  "DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND entityId = ?"),
        { userId, desc.entityType, id });
    c.execute(QStringLiteral("DELETE FROM %1 WHERE userId = ? AND %2 = ?")
                  .arg(desc.table, QString::fromLatin1(desc.idField)),
        { userId, id });
}

// The ids of `desc`'s records of the user naming `parentId` in `field` that are not confirmed
// deletions, and those of them the server cannot hold. A record with a mutation in flight is left
// to the answer to it (sent with the refused record, it is mostly refused too, and the user is
// asked about it in turn). Runs on the worker.
std::pair<QStringList, QSet<QString>> namingOn(SqlConnection &c, const SyncEntityDesc &desc,
    const QByteArray &field, const QString &parentId, qint64 userId)
{
    const QString idColumn = QString::fromLatin1(desc.idField);
    const ResultSet rows = c.query(
        QStringLiteral("SELECT %1, CASE WHEN %2 THEN 1 ELSE 0 END FROM %3 WHERE %3.userId = ? AND %4 = ? AND "
                       "syncState != -2 AND NOT EXISTS (SELECT 1 FROM SyncV2PendingMutation f WHERE "
                       "f.userId = %3.userId AND f.entityType = ? AND f.entityId = %3.%1 AND f.state = "
                       "'inflight') ORDER BY id")
            .arg(idColumn, SyncRecordRules::neverStoredSql(desc, desc.table), desc.table,
                QString::fromLatin1(field)),
        { QString(), userId, parentId, desc.entityType });
    std::pair<QStringList, QSet<QString>> found;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString id = rows.at(r, 0).text();
        if (!id.isEmpty()) {
            found.first.append(id);
            if (rows.at(r, 1).integer() == 1) {
                found.second.insert(id);
            }
        }
    }
    return found;
}

// Moves the user's tasks (`field` "categoryIndexId": to the inbox; "parentIndexId": to the top
// level) or categories (to the top level) out from under `parentId`, as edits of their own that go
// up. Runs on the worker. How many moved.
int moveOutOn(SqlConnection &c, const SyncEntityDesc &desc, const QByteArray &field, const QString &parentId,
    const QStringList &ids, qint64 userId, qint64 nowMs)
{
    int moved = 0;
    if (desc.entityType == QLatin1String("todo")) {
        for (const QString &id : ids) {
            const QList<Todo> rows = DaoSupport::decodeRows<Todo>(c.query(
                QStringLiteral("SELECT * FROM Todo WHERE userId = ? AND todoIndexId = ?"), { userId, id }));
            for (const Todo &stored : rows) {
                Todo moving = stored;
                (field == "categoryIndexId" ? moving.categoryIndexId : moving.parentIndexId).clear();
                // The task repository's own stamp of an edit.
                const Todo row = CoreDataStamp::forUpdate(moving, stored, nowMs);
                moved += c.execute(
                    SqlBuilder::update(QStringLiteral("Todo"), row.toJson(), QStringLiteral("id = ?")),
                    SqlBuilder::valuesOf(row.toJson()) + QList<FieldValue> { *stored.id });
            }
        }
        return moved;
    }
    // A category's edit keeps a new one new (0) and a deletion a deletion.
    for (const QString &id : ids) {
        moved += c.execute(
            QStringLiteral("UPDATE Category SET parentIndexId = '', syncState = CASE WHEN syncState IN "
                           "(0, -1) THEN syncState ELSE 1 END, syncTime = ?, version = version + 1 WHERE "
                           "userId = ? AND categoryIndexId = ? AND parentIndexId = ?"),
            { nowMs, userId, id, parentId });
    }
    return moved;
}

// Runs on the worker, in the caller's transaction. The refused record goes, and with it what
// cannot be without it (a task's tag links and key-task marks, a tag's links): removed when the
// server cannot hold them, else marked deleted so that their deletion goes up. What was made or
// moved under it stays where it can live, as an edit of its own that goes up: a task filed in it
// moves to the inbox, a sub-task or a sub-category to the top level.
GivenUpDrop dropGivenUpCreationOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
    qint64 syncTime, qint64 version, const QString &mutationId, qint64 userId, qint64 nowMs)
{
    const QString idColumn = QString::fromLatin1(desc.idField);
    const ResultSet asRefused
        = c.query(QStringLiteral(
                      "SELECT 1 FROM %1 WHERE %1.userId = ? AND %2 = ? AND syncTime = ? AND version = ? AND ")
                      .arg(desc.table, idColumn)
                + SyncRecordRules::neverStoredSql(desc, desc.table),
            { userId, id, syncTime, version, mutationId });
    GivenUpDrop out;
    if (asRefused.isEmpty()) {
        return out;
    }
    for (const SyncEntityDesc &child : SyncEntityDesc::all()) {
        for (const SyncEntityDesc::ParentRef &ref : child.parents) {
            if (ref.entityType != desc.entityType) {
                continue;
            }
            const auto [ids, neverStored] = namingOn(c, child, ref.field, id, userId);
            if (ids.isEmpty()) {
                continue;
            }
            if (child.entityType == QLatin1String("todo") || child.entityType == QLatin1String("category")) {
                if (moveOutOn(c, child, ref.field, id, ids, userId, nowMs) > 0) {
                    out.changedTypes.append(child.entityType);
                }
                continue;
            }
            for (const QString &childId : ids) {
                if (neverStored.contains(childId)) {
                    removeOn(c, child, childId, userId);
                    out.removedTypes.append(child.entityType);
                } else if (c.execute(QStringLiteral(
                                         "UPDATE %1 SET syncState = -1, syncTime = ?, version = version + 1 "
                                         "WHERE userId = ? AND %2 = ? AND syncState NOT IN (-1, -2)")
                                         .arg(child.table, QString::fromLatin1(child.idField)),
                               { nowMs, userId, childId })
                    > 0) {
                    out.changedTypes.append(child.entityType);
                }
            }
        }
    }
    removeOn(c, desc, id, userId);
    out.removedTypes.append(desc.entityType);
    return out;
}
} // namespace

QCoro::Task<bool> SyncLocalRemoval::dropIfNeverSent(
    QString entityType, QString table, QString idColumn, QString entityId)
{
    if (entityId.isEmpty()) {
        co_return false;
    }
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    Batch batch;
    // A type without a description is never synced: nothing shows the server may hold it.
    batch.rawDelete(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND ").arg(table, idColumn)
            + (desc ? SyncRecordRules::neverStoredSql(*desc, table) : QStringLiteral("0")),
        desc ? QList<FieldValue> { entityId, QString() } : QList<FieldValue> { entityId });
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

QCoro::Task<int> SyncLocalRemoval::dropGivenUpCreation(
    QString entityType, QString entityId, qint64 syncTime, qint64 version, QString mutationId)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    if (!desc || userId <= 0 || entityId.isEmpty()) {
        co_return 0;
    }
    const qint64 nowMs = Clock::instance().nowMs();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<GivenUpDrop(SqlConnection &)> job = [desc, entityId, syncTime, version, mutationId, userId,
                                                          nowMs](SqlConnection &c) {
        return c.immediateTransaction([&] {
            return dropGivenUpCreationOn(c, *desc, entityId, syncTime, version, mutationId, userId, nowMs);
        });
    };
    QCoro::Task<GivenUpDrop> dropping = db->run(std::move(job));
    const GivenUpDrop dropped = co_await dropping;
    const QStringList touched = dropped.removedTypes + dropped.changedTypes;
    for (const QString &type : QSet<QString>(touched.cbegin(), touched.cend())) {
        ChangeHub::instance().notify(SyncEntityDesc::byType(type)->stream);
    }
    if (!dropped.changedTypes.isEmpty()) {
        LogUtil::d(QStringLiteral("sync v2 a creation given up left %1 record(s) where they can live: %2 %3")
                       .arg(dropped.changedTypes.size())
                       .arg(entityType, entityId));
        SyncV2All::startPushTask();
    }
    co_return int(dropped.removedTypes.size());
}

} // namespace tarnwick
