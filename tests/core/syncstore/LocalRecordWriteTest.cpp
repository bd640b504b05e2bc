#include "SyncSessionSupport.h"

#include "core/categories/CategoryRepository.h"
#include "core/categories/TagRepository.h"
#include "core/categories/TodoTagRepository.h"
#include "core/db/Batch.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/StoredRowEdit.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TrobDao.h"
#include "core/sync/SharedCategoryCleanupUtil.h"
#include "core/tasks/CoreDataRepository.h"
#include "core/tasks/CoreDataService.h"
#include "core/trob/TrobRepository.h"

#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// One record type as the removal tests need it: its table and id column, how to store a row of
// it and how the user removes it through its repository (given a copy that says syncState 0).
struct RemovableType
{
    const char *entityType;
    const char *table;
    const char *idColumn;
    std::function<void(qint64 syncState, qint64 serverRev)> store;
    std::function<void()> removeWithStaleCopy;
};

const QString kRemovedId = QStringLiteral("r");

QList<RemovableType> removableTypes()
{
    return {
        { "category", "Category", "categoryIndexId",
            [](qint64 state, qint64 rev) {
                drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = kRemovedId,
                                                         .title = QStringLiteral("出差"),
                                                         .syncState = state,
                                                         .userId = 7,
                                                         .serverRev = rev },
                    false));
            },
            [] {
                drive(CategoryRepository::instance().remove(CategoryEntity {
                    .categoryIndexId = kRemovedId, .title = QStringLiteral("出差"), .userId = 7 }));
            } },
        { "tag", "Tag", "tagIndexId",
            [](qint64 state, qint64 rev) {
                drive(TagDao::instance().insert(Tag { .tagIndexId = kRemovedId,
                                                    .title = QStringLiteral("出差"),
                                                    .syncState = state,
                                                    .userId = 7,
                                                    .serverRev = rev },
                    false));
            },
            [] {
                drive(TagRepository::instance().remove(
                    Tag { .tagIndexId = kRemovedId, .title = QStringLiteral("出差"), .userId = 7 }));
            } },
        { "todo_tag", "TodoTag", "todoTagIndexId",
            [](qint64 state, qint64 rev) {
                drive(TodoTagDao::instance().insert(TodoTag { .todoTagIndexId = kRemovedId,
                    .todoIndexId = QStringLiteral("t"),
                    .tagIndexId = QStringLiteral("g"),
                    .syncState = state,
                    .userId = 7,
                    .serverRev = rev }));
            },
            [] {
                drive(TodoTagRepository::instance().remove(TodoTag { .todoTagIndexId = kRemovedId,
                    .todoIndexId = QStringLiteral("t"),
                    .tagIndexId = QStringLiteral("g"),
                    .userId = 7 }));
            } },
        { "trob", "Trob", "trobIndexId",
            [](qint64 state, qint64 rev) {
                drive(TrobDao::instance().insert(Trob { .trobIndexId = kRemovedId,
                                                     .todoIndexId = QStringLiteral("t"),
                                                     .syncState = state,
                                                     .userId = 7,
                                                     .serverRev = rev },
                    false));
            },
            [] { drive(TrobRepository::instance().remove(Trob { .trobIndexId = kRemovedId })); } },
    };
}

class LocalRecordWriteTest : public SyncSessionTest
{
protected:
    // The stored row's sync state and server revision; none when the row is gone.
    std::optional<std::pair<qint64, qint64>> stored(const char *table, const char *idColumn)
    {
        const ResultSet rows
            = drive(db()->rawQuery(QStringLiteral("SELECT syncState, serverRev FROM %1 WHERE %2 = ?")
                                       .arg(QLatin1String(table), QLatin1String(idColumn)),
                { kRemovedId }));
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return std::pair { rows.at(0, 0).integer(), rows.at(0, 1).integer() };
    }
};
} // namespace

// Removing a record drops its row only while the server cannot have it, judged on the stored
// row: a creation still in flight (its reply lost) or a row synced since the caller read it
// leaves a deletion to upload; a never-sent row goes together with its queued mutation.
TEST_F(LocalRecordWriteTest, RemovalDropsOnlyWhatTheServerCannotHave)
{
    struct Situation
    {
        const char *name;
        qint64 storedState;
        qint64 storedRev;
        bool inFlight;
        bool rowKept;
    };
    const Situation situations[] = {
        { "creation in flight", 0, 0, true, true },
        { "never sent, queued", 0, 0, false, false },
        { "synced since the copy was read", 100, 5, false, true },
    };
    for (const RemovableType &type : removableTypes()) {
        for (const Situation &s : situations) {
            SCOPED_TRACE(std::string(type.entityType) + ", " + s.name);
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(type.table)));
            exec(QStringLiteral("DELETE FROM SyncV2PendingMutation"));
            type.store(s.storedState, s.storedRev);
            const QString mutationId = merge(kRemovedId, QJsonObject { { "n", 1 } }, std::nullopt,
                QStringLiteral("upsert"), 7, QString::fromLatin1(type.entityType));
            ASSERT_FALSE(mutationId.isEmpty());
            if (s.inFlight) {
                drive(dao().setStateByMutationIds({ mutationId }));
            }

            type.removeWithStaleCopy();

            const auto row = stored(type.table, type.idColumn);
            EXPECT_EQ(row.has_value(), s.rowKept);
            if (s.rowKept && row) {
                EXPECT_EQ(row->first, -1) << "marked deleted, so the deletion is uploaded";
                EXPECT_EQ(row->second, s.storedRev);
            }
            // A dropped record leaves no queued mutation behind; one in flight stays to be answered.
            EXPECT_EQ(count(), s.rowKept ? 1 : 0);
        }
    }
}

// A local edit written from a copy read before an upload's answer never lowers the server
// revision that answer stored (with or without a batch), while a newer revision is taken.
TEST_F(LocalRecordWriteTest, EditsNeverLowerTheStoredServerRevision)
{
    Todo task;
    task.todoIndexId = QStringLiteral("t");
    task.title = QStringLiteral("旧");
    task.userId = 7;
    task.id = drive(CoreDataDao::instance().insert(task, false));
    Tag tag { .tagIndexId = QStringLiteral("g"), .title = QStringLiteral("旧"), .userId = 7 };
    tag.id = drive(TagDao::instance().insert(tag, false));
    exec(QStringLiteral("UPDATE Todo SET serverRev = 200, syncState = 100"));
    exec(QStringLiteral("UPDATE Tag SET serverRev = 200, syncState = 100"));
    const auto revOf = [](const QString &table) {
        return drive(db()->rawQuery(QStringLiteral("SELECT serverRev, title FROM ") + table));
    };

    drive(CoreDataDao::instance().update(
        task.copyWith({ .title = QStringLiteral("新"), .syncState = 1 }), false));
    EXPECT_EQ(revOf(QStringLiteral("Todo")).at(0, 0).integer(), 200);
    EXPECT_EQ(revOf(QStringLiteral("Todo")).at(0, 1).text(), QStringLiteral("新"));

    Batch batch;
    drive(CoreDataDao::instance().update(task.copyWith({ .title = QStringLiteral("批") }), false, batch));
    drive(db()->commit(batch));
    EXPECT_EQ(revOf(QStringLiteral("Todo")).at(0, 0).integer(), 200);
    EXPECT_EQ(revOf(QStringLiteral("Todo")).at(0, 1).text(), QStringLiteral("批"));

    drive(TagDao::instance().update(tag.copyWith({ .title = QStringLiteral("新") }), false));
    EXPECT_EQ(revOf(QStringLiteral("Tag")).at(0, 0).integer(), 200);
    EXPECT_EQ(revOf(QStringLiteral("Tag")).at(0, 1).text(), QStringLiteral("新"));

    drive(CoreDataDao::instance().update(task.copyWith({ .serverRev = 300 }), false));
    EXPECT_EQ(revOf(QStringLiteral("Todo")).at(0, 0).integer(), 300);
}

// A write that lands while an edit or a removal of a task or a tag is under way (a download's
// deletion, an upload's conflict mark, queued once the edit's own write has been) keeps its
// effect: the edit is made from the row as stored when it is written, never from a read made
// before the landing. The same holds for an edit joined to a batch: it is stamped when the batch
// commits.
TEST_F(LocalRecordWriteTest, WritesLandingWhileAnEditIsUnderWayAreKept)
{
    struct Edited
    {
        const char *table;
        const char *idColumn;
        std::function<void()> store;
        std::function<void()> edit; // from a copy read before the landing
        QString title; // the title it writes
    };
    const QString id = QStringLiteral("e");
    const Todo taskCopy {
        .todoIndexId = id, .title = QStringLiteral("旧"), .syncState = 100, .userId = 7, .serverRev = 5
    };
    const Tag tagCopy {
        .tagIndexId = id, .title = QStringLiteral("旧"), .syncState = 100, .userId = 7, .serverRev = 5
    };
    const Edited task { "Todo", "todoIndexId",
        [&] { drive(CoreDataDao::instance().insert(taskCopy, false)); },
        [&] {
            drive(CoreDataRepository::instance().update(
                taskCopy.copyWith({ .title = QStringLiteral("改") }), false));
        },
        QStringLiteral("改") };
    const Edited tag { "Tag", "tagIndexId", [&] { drive(TagDao::instance().insert(tagCopy, false)); },
        [&] { drive(TagRepository::instance().update(tagCopy.copyWith({ .title = QStringLiteral("改") }))); },
        QStringLiteral("改") };
    const Edited tagRemoval { tag.table, tag.idColumn, tag.store,
        [&] { drive(TagRepository::instance().remove(tagCopy)); }, QStringLiteral("旧") };
    struct Case
    {
        const char *name;
        const Edited &type;
        // The landing write; %1 the table, %2 the id column.
        const char *landing;
        // The row after both: none when it is gone; else its sync state and conflict mark.
        std::optional<std::pair<qint64, qint64>> after;
    };
    const Case cases[] = {
        { "task moved to the trash by a download", task,
            "UPDATE %1 SET syncState = -2, deleteTime = 77, serverRev = 6 WHERE %2 = ?", std::pair(-2, 0) },
        { "task deleted for good by a download", task, "DELETE FROM %1 WHERE %2 = ?", std::nullopt },
        { "task marked in conflict", task, "UPDATE %1 SET syncConflictState = 1 WHERE %2 = ?",
            std::pair(1, 1) },
        { "tag deleted by a download", tag, "DELETE FROM %1 WHERE %2 = ?", std::nullopt },
        { "tag marked in conflict", tag, "UPDATE %1 SET syncConflictState = 1 WHERE %2 = ?",
            std::pair(1, 1) },
        { "tag being removed marked in conflict", tagRemoval,
            "UPDATE %1 SET syncConflictState = 1 WHERE %2 = ?", std::pair(-1, 1) },
    };
    const auto rowAfter = [&](const Edited &type) -> std::optional<std::tuple<qint64, qint64, QString>> {
        const ResultSet rows = drive(
            db()->rawQuery(QStringLiteral("SELECT syncState, syncConflictState, title FROM %1 WHERE %2 = ?")
                               .arg(QLatin1String(type.table), QLatin1String(type.idColumn)),
                { id }));
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return std::tuple(rows.at(0, 0).integer(), rows.at(0, 1).integer(), rows.at(0, 2).text());
    };
    struct HookReset
    {
        ~HookReset() { StoredRowEdit::setEditQueuedHookForTests({}); }
    } hookReset;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c.type.table)));
        c.type.store();
        const QString landing
            = QString::fromLatin1(c.landing).arg(QLatin1String(c.type.table), QLatin1String(c.type.idColumn));
        std::optional<QCoro::Task<int>> landed;
        StoredRowEdit::setEditQueuedHookForTests([&] {
            if (!landed) {
                std::function<int(SqlConnection &)> job
                    = [landing, id](SqlConnection &conn) { return conn.execute(landing, { id }); };
                landed.emplace(db()->run(std::move(job)));
            }
        });
        c.type.edit();
        StoredRowEdit::setEditQueuedHookForTests({});
        ASSERT_TRUE(landed.has_value());
        EXPECT_EQ(drive(std::move(*landed)), 1) << "the landing found the row";

        const auto row = rowAfter(c.type);
        ASSERT_EQ(row.has_value(), c.after.has_value());
        if (row) {
            EXPECT_EQ(std::pair(std::get<0>(*row), std::get<1>(*row)), *c.after);
            EXPECT_EQ(std::get<2>(*row), c.type.title) << "the edit itself is written";
        }
    }

    // A task's edit joined to a batch, and a conflict mark written before the batch commits.
    exec(QStringLiteral("DELETE FROM Todo"));
    task.store();
    Batch batch = db()->batch();
    drive(CoreDataRepository::instance().joinUpdate(
        taskCopy.copyWith({ .title = QStringLiteral("改") }), batch));
    exec(QStringLiteral("UPDATE Todo SET syncConflictState = 1 WHERE todoIndexId = ?"), { id });
    drive(db()->commit(batch));
    EXPECT_EQ(rowAfter(task), std::tuple(qint64(1), qint64(1), QStringLiteral("改")));
}

// An edit that reads a record, awaits, and writes it reads and writes in one transaction: a write
// landing at any of its database accesses (a deletion's answer removing the row, a download, a
// conflict mark) is either wholly before it or wholly after, and keeps its effect. Taking back a
// tag deleted here yields a tag that is stored; expanding a task keeps a title downloaded
// meanwhile; retiring a link or mark whose task is gone keeps what landed on it.
TEST_F(LocalRecordWriteTest, EditsOfARowReadBeforeAnAwaitKeepWhatLandsAtAnyStep)
{
    const auto one
        = [](const QString &sql, const QList<FieldValue> &args) { return drive(db()->rawQuery(sql, args)); };
    // #出差 typed again: the tag the insert yields is stored, live, under the title.
    std::optional<Tag> inserted;
    const auto insertTag = [&] {
        inserted = drive(TagRepository::instance().insert(Tag { .title = QStringLiteral("出差") }, false));
    };
    const auto insertedIsStored = [&] {
        ASSERT_TRUE(inserted.has_value());
        const ResultSet rows = one(QStringLiteral("SELECT syncState, title FROM Tag WHERE tagIndexId = ?"),
            { inserted->tagIndexId });
        ASSERT_FALSE(rows.isEmpty()) << "the task would link to a tag that is not there";
        EXPECT_GE(rows.at(0, 0).integer(), 0);
        EXPECT_EQ(rows.at(0, 1).text(), QStringLiteral("出差"));
    };
    const auto deletedTag = [](qint64 userId) {
        return [userId] {
            exec(QStringLiteral("DELETE FROM Tag"));
            drive(TagDao::instance().insert(Tag { .tagIndexId = QStringLiteral("h"),
                                                .title = QStringLiteral("出差"),
                                                .syncState = -1,
                                                .version = 3,
                                                .userId = userId,
                                                .serverRev = 5 },
                false));
        };
    };
    // The deletion's answer: the row goes while it is still the deletion that was sent.
    const QString deletionAnswered
        = QStringLiteral("DELETE FROM Tag WHERE tagIndexId = ? AND syncState = -1 AND version = 3");

    const auto storeTask = [] {
        exec(QStringLiteral("DELETE FROM Todo"));
        drive(CoreDataDao::instance().insert(Todo { .todoIndexId = QStringLiteral("e"),
                                                 .title = QStringLiteral("旧"),
                                                 .syncState = 100,
                                                 .userId = 7,
                                                 .serverRev = 5 },
            false));
    };
    const auto storeOrphans = [] {
        exec(QStringLiteral("DELETE FROM TodoTag"));
        exec(QStringLiteral("DELETE FROM Trob"));
        exec(QStringLiteral("DELETE FROM SyncV2PendingMutation"));
        drive(TodoTagDao::instance().insert(TodoTag { .todoTagIndexId = QStringLiteral("e"),
            .todoIndexId = QStringLiteral("gone"),
            .tagIndexId = QStringLiteral("g"),
            .syncState = 100,
            .userId = 7,
            .serverRev = 5 }));
        drive(TrobDao::instance().insert(Trob { .trobIndexId = QStringLiteral("e"),
                                             .todoIndexId = QStringLiteral("gone"),
                                             .syncState = 100,
                                             .userId = 7,
                                             .serverRev = 5 },
            false));
    };
    const auto retire
        = [] { drive(SharedCategoryCleanupUtil::cleanupOrphanTodoTagsAndTrobsAfterSharedLeave(7)); };
    // The record's sync state, conflict mark and `field` after both.
    const auto after = [&](const char *table, const char *idColumn, const char *field) {
        const ResultSet rows
            = one(QStringLiteral("SELECT syncState, syncConflictState, %3 FROM %1 WHERE %2 = 'e'")
                      .arg(QLatin1String(table), QLatin1String(idColumn), QLatin1String(field)),
                {});
        return rows.isEmpty()
            ? std::tuple(qint64(0), qint64(0), QStringLiteral("gone"))
            : std::tuple(rows.at(0, 0).integer(), rows.at(0, 1).integer(), rows.at(0, 2).text());
    };

    struct Race
    {
        const char *name;
        std::function<void()> store;
        std::function<void()> act;
        QString landing; // bound to the record's id
        QString landingId;
        std::function<void()> check;
    };
    const Race races[] = {
        { "the user's own deletion taken back", deletedTag(7), insertTag, deletionAnswered,
            QStringLiteral("h"), insertedIsStored },
        { "another account's deletion keeps a title of its own", deletedTag(8), insertTag, deletionAnswered,
            QStringLiteral("h"), insertedIsStored },
        { "a task expanded while a download retitles it", storeTask,
            [] {
                drive(CoreDataService::instance().changeExpanded(
                    Todo { .todoIndexId = QStringLiteral("e"), .title = QStringLiteral("旧"), .userId = 7 },
                    true));
            },
            QStringLiteral(
                "UPDATE Todo SET title = '他', serverRev = 6, syncState = 100 WHERE todoIndexId = ?"),
            QStringLiteral("e"),
            [&] {
                EXPECT_EQ(after("Todo", "todoIndexId", "title"),
                    std::tuple(qint64(1), qint64(0), QStringLiteral("他")));
                EXPECT_EQ(one(QStringLiteral("SELECT expanded FROM Todo"), {}).at(0, 0).integer(), 1);
            } },
        { "a link retired while a download moves it to another tag", storeOrphans, retire,
            QStringLiteral("UPDATE TodoTag SET tagIndexId = 'g2', serverRev = 6 WHERE todoTagIndexId = ?"),
            QStringLiteral("e"),
            [&] {
                EXPECT_EQ(after("TodoTag", "todoTagIndexId", "tagIndexId"),
                    std::tuple(qint64(-1), qint64(0), QStringLiteral("g2")));
            } },
        { "a link retired while it is marked in conflict", storeOrphans, retire,
            QStringLiteral("UPDATE TodoTag SET syncConflictState = 1 WHERE todoTagIndexId = ?"),
            QStringLiteral("e"),
            [&] {
                EXPECT_EQ(after("TodoTag", "todoTagIndexId", "tagIndexId"),
                    std::tuple(qint64(-1), qint64(1), QStringLiteral("g")));
            } },
        { "a mark retired while it is marked in conflict", storeOrphans, retire,
            QStringLiteral("UPDATE Trob SET syncConflictState = 1 WHERE trobIndexId = ?"),
            QStringLiteral("e"),
            [&] {
                EXPECT_EQ(after("Trob", "trobIndexId", "todoIndexId"),
                    std::tuple(qint64(-1), qint64(1), QStringLiteral("gone")));
            } },
    };
    struct HookReset
    {
        ~HookReset() { Database::setAccessHookForTests({}); }
    } hookReset;

    for (const Race &race : races) {
        SCOPED_TRACE(race.name);
        // Once for each database access of the edit, the landing queued at its start (before the
        // call being made reaches the worker), until the edit makes fewer accesses.
        for (int at = 1;; ++at) {
            SCOPED_TRACE(at);
            race.store();
            int accesses = 0;
            std::optional<QCoro::Task<int>> landed;
            Database::setAccessHookForTests([&] {
                if (landed || ++accesses != at) {
                    return;
                }
                std::function<int(SqlConnection &)> job
                    = [sql = race.landing, id = race.landingId](
                          SqlConnection &c) { return c.execute(sql, { id }); };
                landed.emplace(db()->run(std::move(job)));
            });
            race.act();
            Database::setAccessHookForTests({});
            if (!landed) {
                break;
            }
            drive(std::move(*landed));
            race.check();
        }
    }
}
