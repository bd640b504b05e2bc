#include "core/sync/SyncLocalRemoval.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryRepository.h"
#include "core/categories/CategoryService.h"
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
#include "core/sync/ParentPlacement.h"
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
void dropRecordOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId)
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

// Moves the user's tasks (`field` "categoryIndexId": to `listPlace`; "parentIndexId": to the top
// level) or categories (to `listPlace`, a list never under itself) out from under `parentId`, as
// edits of their own that go up: stamped and written as their repositories write an edit (a
// deletion stays one), in the caller's transaction, queuing nothing. Runs on the worker. How many
// moved.
int moveOutOn(SqlConnection &c, const SyncEntityDesc &desc, const QByteArray &field, const QString &parentId,
    const QStringList &ids, qint64 userId, qint64 nowMs, const QString &listPlace)
{
    // A sub-task goes to the top level; a task's list or a list's parent to `listPlace`.
    const QString value = field == "parentIndexId" && desc.entityType == QLatin1String("todo") ? QString() : listPlace;
    int moved = 0;
    for (const QString &id : ids) {
        if (SyncLocalRemoval::refileOn(c, desc, field, id, value, parentId, userId, nowMs)) {
            ++moved;
        }
    }
    return moved;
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
// can live, as an edit of its own that goes up: a sub-task moves to the top level, a task filed in
// a list or a sub-list to `listPlace` (ParentPlacement::listAfterOn). With `Release::All` (a record that never reached the server)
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
    const QString listPlace
        = desc.entityType == QLatin1String("category") ? ParentPlacement::listAfterOn(c, id, userId) : QString();
    releaseOn(c, desc, id, userId, nowMs, mode, listPlace, out);
}

void SyncLocalRemoval::releaseOn(SqlConnection &c, const SyncEntityDesc &desc, const QString &id,
    qint64 userId, qint64 nowMs, Release mode, const QString &listPlace, Released &out)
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
                if (moveOutOn(c, child, ref.field, id, ids, userId, nowMs, listPlace) > 0) {
                    out.changedTypes.append(child.entityType);
                }
                continue;
            }
            for (const QString &childId : ids) {
                if (neverStored.contains(childId)) {
                    dropRecordOn(c, child, childId, userId);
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
    dropRecordOn(c, desc, id, userId);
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
    if (entityType == QLatin1String("category") && dropped.removedTypes.contains(entityType)) {
        CategoryService::leaveGoneLists({ entityId });
    }
    if (!dropped.changedTypes.isEmpty()) {
        LogUtil::d(QStringLiteral("sync v2 a record given up left %1 record(s) where they can live: %2 %3")
                       .arg(dropped.changedTypes.size())
                       .arg(entityType, entityId));
        SyncV2All::startPushTask();
    }
}
} // namespace

bool SyncLocalRemoval::refileOn(SqlConnection &c, const SyncEntityDesc &desc, const QByteArray &field,
    const QString &id, const QString &value, const std::optional<QString> &from, qint64 userId, qint64 nowMs)
{
    const QString fieldColumn = QString::fromLatin1(field);
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE userId = ? AND %2 = ?")
                      .arg(desc.table, QString::fromLatin1(desc.idField));
    QList<FieldValue> args { userId, id };
    if (from) {
        sql += QStringLiteral(" AND %1 = ?").arg(fieldColumn);
        args.append(*from);
    }
    const ResultSet rows = c.query(sql, args);
    Batch writes;
    if (desc.entityType == QLatin1String("todo")) {
        Q_ASSERT(field == "categoryIndexId" || field == "parentIndexId");
        for (const Todo &stored : DaoSupport::decodeRows<Todo>(rows)) {
            Todo moving = stored;
            (field == "categoryIndexId" ? moving.categoryIndexId : moving.parentIndexId) = value;
            CoreDataDao::addUpdate(writes, CoreDataStamp::forUpdate(moving, stored, nowMs));
        }
    } else {
        Q_ASSERT(desc.entityType == QLatin1String("category") && field == "parentIndexId");
        for (const CategoryEntity &stored : DaoSupport::decodeRows<CategoryEntity>(rows)) {
            const QString parent = value == stored.categoryIndexId ? QString() : value;
            CategoryDao::addUpdate(
                writes, CategoryRepository::stampedEdit(stored.copyWith({ .parentIndexId = parent }), nowMs));
        }
    }
    return writes.runOn(c) > 0;
}

bool SyncLocalRemoval::dropIfNeverSentOn(
    SqlConnection &c, const SyncEntityDesc &desc, const QString &id, qint64 userId)
{
    const QString idColumn = QString::fromLatin1(desc.idField);
    const int dropped = c.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND ").arg(desc.table, idColumn)
            + SyncRecordRules::neverStoredSql(desc, desc.table, true),
        { id, QString() });
    if (dropped <= 0) {
        return false;
    }
    c.execute(QStringLiteral("DELETE FROM SyncV2PendingMutation WHERE userId = ? AND entityType = ? AND entityId = ? "
                             "AND state = 'pending' AND NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                  .arg(desc.table, idColumn),
        { userId, desc.entityType, id, id });
    return true;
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
