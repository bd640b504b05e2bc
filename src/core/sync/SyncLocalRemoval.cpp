#include "core/sync/SyncLocalRemoval.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryRepository.h"
#include "core/db/Batch.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/DaoSupport.h"
#include "core/db/Database.h"
#include "core/db/SqlConnection.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TrobDao.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/model/Trob.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2PendingMutationDao.h"
#include "core/tasks/CoreDataStamp.h"

#include <QSet>

namespace tarnwick {

namespace {
using GivenUpDrop = SyncLocalRemoval::Released;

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
// deletions (with `onlyNeverStored`, only those the server cannot hold), and those of them the
// server cannot hold. A record with a mutation in flight is among them: its row moves now and its
// sent payload stays as it went, so its answer finds the record edited since and the move goes up
// after it. Runs on the worker.
std::pair<QStringList, QSet<QString>> namingOn(SqlConnection &c, const SyncEntityDesc &desc,
    const QByteArray &field, const QString &parentId, qint64 userId, bool onlyNeverStored)
{
    const QString idColumn = QString::fromLatin1(desc.idField);
    const QString neverStored = SyncRecordRules::neverStoredSql(desc, desc.table, true);
    const ResultSet rows = c.query(
        QStringLiteral("SELECT %1, CASE WHEN %2 THEN 1 ELSE 0 END FROM %3 WHERE %3.userId = ? AND %4 = ? AND "
                       "syncState != -2 ORDER BY id")
            .arg(idColumn, neverStored, desc.table, QString::fromLatin1(field)),
        { QString(), userId, parentId });
    std::pair<QStringList, QSet<QString>> found;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString id = rows.at(r, 0).text();
        const bool neverStoredHere = rows.at(r, 1).integer() == 1;
        if (!id.isEmpty() && (neverStoredHere || !onlyNeverStored)) {
            found.first.append(id);
            if (neverStoredHere) {
                found.second.insert(id);
            }
        }
    }
    return found;
}

// Moves the user's tasks (`field` "categoryIndexId": to the inbox; "parentIndexId": to the top
// level) or categories (to the top level) out from under `parentId`, as edits of their own that go
// up: stamped and written as their repositories write an edit (a deletion stays one), in the
// caller's transaction, queuing nothing. Runs on the worker. How many moved.
int moveOutOn(SqlConnection &c, const SyncEntityDesc &desc, const QByteArray &field, const QString &parentId,
    const QStringList &ids, qint64 userId, qint64 nowMs)
{
    Batch writes;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND %2 = ? AND %3 = ?")
                            .arg(desc.table, QString::fromLatin1(desc.idField), QString::fromLatin1(field));
    for (const QString &id : ids) {
        const ResultSet rows = c.query(sql, { userId, id, parentId });
        if (desc.entityType == QLatin1String("todo")) {
            for (const Todo &stored : DaoSupport::decodeRows<Todo>(rows)) {
                Todo moving = stored;
                (field == "categoryIndexId" ? moving.categoryIndexId : moving.parentIndexId).clear();
                CoreDataDao::addUpdate(writes, CoreDataStamp::forUpdate(moving, stored, nowMs));
            }
        } else {
            for (const CategoryEntity &stored : DaoSupport::decodeRows<CategoryEntity>(rows)) {
                CategoryDao::addUpdate(writes,
                    CategoryRepository::stampedEdit(stored.copyWith({ .parentIndexId = QString() }), nowMs));
            }
        }
    }
    return writes.runOn(c);
}

// Marks the user's task–tag link or key-task mark `id` (of `desc`) deleted as its repository marks
// one, so that its deletion goes up; a deletion stays as it is. A link in flight keeps its sent
// payload: its answer finds the link changed since, and the deletion follows it. Runs on the
// worker, in the caller's transaction, queuing nothing. How many rows were written.
int markDeletedOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId, qint64 nowMs)
{
    const ResultSet rows = c.query(QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND %2 = ? AND syncState != -1")
                                       .arg(desc.table, QString::fromLatin1(desc.idField)),
        { userId, id });
    Batch writes;
    if (desc.entityType == QLatin1String("todo_tag")) {
        for (const TodoTag &stored : DaoSupport::decodeRows<TodoTag>(rows)) {
            TodoTagDao::addUpdate(writes, EditStamp::removal(stored, nowMs));
        }
    } else {
        Q_ASSERT(desc.entityType == QLatin1String("trob"));
        for (const Trob &stored : DaoSupport::decodeRows<Trob>(rows)) {
            TrobDao::addUpdate(writes, EditStamp::removal(stored, nowMs));
        }
    }
    return writes.runOn(c);
}

} // namespace

// What names the record `id` of `desc` leaves it. What was made or moved under it stays where it
// can live, as an edit of its own that goes up: a task filed in it moves to the inbox, a sub-task
// or a sub-category to the top level. With `Release::All` (a record that never reached the server)
// everything naming it leaves it, and what cannot be without it (a task's tag links and key-task
// marks, a tag's links) goes: removed when the server cannot hold it, else marked deleted so that
// its deletion goes up. With `Release::NeverStoredOnly` (a record the server deleted for good) only
// the tasks and sub-lists the server cannot hold (made here, never sent) move: what the server
// holds stays as the server has it (with an edit of this device's, it goes up there), and links
// and marks stay and go up as they are (the server keeps a deleted record's id). Runs on the
// worker, in the caller's transaction.
void SyncLocalRemoval::releaseOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
    qint64 userId, qint64 nowMs, Release mode, Released &out)
{
    const bool onlyNeverStored = mode == Release::NeverStoredOnly;
    for (const SyncEntityDesc &child : SyncEntityDesc::all()) {
        const bool movable
            = child.entityType == QLatin1String("todo") || child.entityType == QLatin1String("category");
        if (onlyNeverStored && !movable) {
            continue;
        }
        for (const SyncEntityDesc::ParentRef &ref : child.parents) {
            if (ref.entityType != desc.entityType) {
                continue;
            }
            const auto [ids, neverStored] = namingOn(c, child, ref.field, id, userId, onlyNeverStored);
            if (ids.isEmpty()) {
                continue;
            }
            if (movable) {
                if (moveOutOn(c, child, ref.field, id, ids, userId, nowMs) > 0) {
                    out.changedTypes.append(child.entityType);
                }
                continue;
            }
            for (const QString &childId : ids) {
                if (neverStored.contains(childId)) {
                    removeOn(c, child, childId, userId);
                    out.removedTypes.append(child.entityType);
                } else if (markDeletedOn(c, child, childId, userId, nowMs) > 0) {
                    out.changedTypes.append(child.entityType);
                }
            }
        }
    }
}

namespace {
// Runs on the worker, in the caller's transaction. The refused record goes, only while it is as it
// was refused and the server cannot hold it (whatever its state here: a creation, or an edit or a
// deletion of one), and with it what cannot be without it (SyncLocalRemoval::releaseOn).
GivenUpDrop dropGivenUpCreationOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
    qint64 syncTime, qint64 version, const QString &mutationId, qint64 userId, qint64 nowMs)
{
    const QString idColumn = QString::fromLatin1(desc.idField);
    const ResultSet asRefused
        = c.query(QStringLiteral(
                      "SELECT 1 FROM %1 WHERE %1.userId = ? AND %2 = ? AND syncTime = ? AND version = ? AND %3 AND ")
                      .arg(desc.table, idColumn, SyncRecordRules::waitsForUploadSql(desc.table))
                + SyncRecordRules::unknownToServerSql(desc, desc.table, true),
            { userId, id, syncTime, version, mutationId });
    GivenUpDrop out;
    if (asRefused.isEmpty()) {
        return out;
    }
    SyncLocalRemoval::releaseOn(c, desc, id, userId, nowMs, SyncLocalRemoval::Release::All, out);
    removeOn(c, desc, id, userId);
    out.removedTypes.append(desc.entityType);
    return out;
}

// Notifies the tables a clean-up touched and asks for the upload of what it changed.
void afterRelease(const GivenUpDrop &dropped, const QString &entityType, const QString &entityId)
{
    const QStringList touched = dropped.removedTypes + dropped.changedTypes;
    for (const QString &type : QSet<QString>(touched.cbegin(), touched.cend())) {
        ChangeHub::instance().notify(SyncEntityDesc::byType(type)->stream);
    }
    if (!dropped.changedTypes.isEmpty()) {
        LogUtil::d(QStringLiteral("sync v2 a record given up left %1 record(s) where they can live: %2 %3")
                       .arg(dropped.changedTypes.size())
                       .arg(entityType, entityId));
        SyncV2All::startPushTask();
    }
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
            + (desc ? SyncRecordRules::neverStoredSql(*desc, table, true) : QStringLiteral("0")),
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

QCoro::Task<bool> SyncLocalRemoval::serverMayHold(QString entityType, QString entityId, qint64 userId)
{
    if (userId <= 0 || entityId.isEmpty()) {
        co_return false;
    }
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    QCoro::Task<ResultSet> reading = db->rawQuery(
        QStringLiteral("SELECT 1 FROM SyncV2PendingMutation m WHERE m.userId = ? AND m.entityType = ? AND "
                       "m.entityId = ? AND %1 LIMIT 1")
            .arg(SyncRecordRules::serverMayHoldRowSql(QStringLiteral("m"))),
        { userId, entityType, entityId });
    co_return !(co_await reading).isEmpty();
}

namespace {
// Runs `clean` over the record in one immediate transaction for the signed-in user, then notifies
// and asks for the upload of what it touched; none when there is nothing to clean.
QCoro::Task<std::optional<GivenUpDrop>> cleanUpAfterGiveUp(QString entityType, QString entityId,
    std::function<GivenUpDrop(SqlConnection &, const SyncEntityDesc &, qint64 userId, qint64 nowMs)> clean)
{
    const SyncEntityDesc *desc = SyncEntityDesc::byType(entityType);
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    if (!desc || userId <= 0 || entityId.isEmpty()) {
        co_return std::nullopt;
    }
    const qint64 nowMs = Clock::instance().nowMs();
    std::shared_ptr<Database> db = co_await DBHelper::getDB();
    std::function<GivenUpDrop(SqlConnection &)> job = [desc, userId, nowMs, clean](SqlConnection &c) {
        return c.immediateTransaction([&] { return clean(c, *desc, userId, nowMs); });
    };
    QCoro::Task<GivenUpDrop> running = db->run(std::move(job));
    const GivenUpDrop done = co_await running;
    afterRelease(done, entityType, entityId);
    co_return done;
}
} // namespace

QCoro::Task<int> SyncLocalRemoval::dropGivenUpCreation(
    QString entityType, QString entityId, qint64 syncTime, qint64 version, QString mutationId)
{
    QCoro::Task<std::optional<GivenUpDrop>> dropping = cleanUpAfterGiveUp(entityType, entityId,
        [entityId, syncTime, version, mutationId](
            SqlConnection &c, const SyncEntityDesc &desc, qint64 userId, qint64 nowMs) {
            return dropGivenUpCreationOn(c, desc, entityId, syncTime, version, mutationId, userId, nowMs);
        });
    const std::optional<GivenUpDrop> dropped = co_await dropping;
    co_return dropped ? int(dropped->removedTypes.size()) : 0;
}

} // namespace tarnwick
