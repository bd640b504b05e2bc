#include "SyncSessionSupport.h"

#include "core/categories/CategoryRepository.h"
#include "core/categories/TagRepository.h"
#include "core/categories/TodoTagRepository.h"
#include "core/db/Batch.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TrobDao.h"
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
