/*
 * Checks what the repository adds to a plain write: ids, owner, ordering key and sync counters.
 * put bypasses the repository and stores rows exactly as given, which sets up the state that
 * repository inserts and updates must then respect. Batched inserts collect their writes and show
 * them at the commit.
 */
#include "TaskTestSupport.h"

#include "core/db/DBHelper.h"
#include "core/tasks/CoreDataRepository.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class TaskRepositoryTest : public TaskDbTest
{
protected:
    CoreDataRepository &repo = CoreDataRepository::instance();
};
} // namespace

// A new row is stamped with an id, its own series, the signed-in owner and a key after every row.
TEST_F(TaskRepositoryTest, InsertStampsTheRow)
{
    // The given trend of 5 is ignored. With an empty table the key falls between 10000 and 19999.
    drive(repo.insert(Todo{.todoIndexId = QStringLiteral("first"), .trend = 5}, false));
    const Todo first = stored(QStringLiteral("first"));
    EXPECT_GE(first.trend, 10000);
    EXPECT_LE(first.trend, 19999);
    EXPECT_EQ(first.groupIndexId, QStringLiteral("first"));
    EXPECT_EQ(first.generateTime, clock->nowMs());
    EXPECT_EQ(std::tuple(first.userId, first.ownerId, first.syncState, first.version), std::tuple(-1, -1, 0, 0));

    setUser(12);
    // Another user's row still counts towards the highest key, so the next insert must land
    // between 1010000 and 1019999.
    put(Todo{.todoIndexId = QStringLiteral("far"), .trend = 1000000, .syncState = 100, .userId = 99});
    // A generateTime that is given stays, while the given user and owner give way to the signed-in
    // user 12.
    drive(repo.insert(Todo{.todoIndexId = QStringLiteral("second"), .generateTime = 42, .userId = 5, .ownerId = 5},
                      false));
    const Todo second = stored(QStringLiteral("second"));
    EXPECT_GT(second.trend, 1000000 + 9999);
    EXPECT_LT(second.trend, 1000000 + 20000);
    EXPECT_EQ(second.generateTime, 42);
    EXPECT_EQ(std::tuple(second.userId, second.ownerId), std::tuple(12, 12));

    // An empty id gets a new one; an existing id leaves the stored row alone.
    drive(repo.insert(Todo{.title = QStringLiteral("无编号")}, false));
    drive(repo.insert(Todo{.todoIndexId = QStringLiteral("first"), .title = QStringLiteral("又一次")}, false));
    EXPECT_TRUE(stored(QStringLiteral("first")).title.isEmpty());
    // Only the second row and the one with a generated id belong to user 12. Their order is not
    // fixed, so the prefix is accepted on either.
    const CoreDataQueryDTO mine{.userId = 12};
    const QList<Todo> rows = drive(CoreDataDao::instance().queryCoreDataList(mine));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).todoIndexId.startsWith(QStringLiteral("12_")) || rows.at(1).todoIndexId.startsWith(QStringLiteral("12_")));
}

// An edit starts from the stored row: server bookkeeping kept, counters grown, marked changed.
TEST_F(TaskRepositoryTest, UpdateStartsFromTheStoredRow)
{
    // The sync time lies ahead of the clock, so the update cannot simply use the current time
    // without going backwards; it takes the stored time plus one.
    const Todo row = put(Todo{.todoIndexId = QStringLiteral("t"),
                              .syncState = 100,
                              .syncTime = clock->nowMs() + 5000,
                              .version = 4,
                              .serverRev = 17,
                              .syncConflictState = 1,
                              .assignedToUserId = 3,
                              .assignedByUserId = 8,
                              .assignedTime = 99});
    // Tries to lower the counters and overwrite the server's fields. The version must still go
    // from the stored 4 to 5, and of the assignment only the assignee may change.
    const Todo edit = row.copyWith({.title = QStringLiteral("改"),
                                    .syncTime = 0,
                                    .version = 0,
                                    .serverRev = 1,
                                    .syncConflictState = 0,
                                    .assignedToUserId = 4,
                                    .assignedTime = 1});
    EXPECT_EQ(drive(repo.update(edit, false)), 1);
    const Todo after = stored(QStringLiteral("t"));
    EXPECT_EQ(after.title, QStringLiteral("改"));
    EXPECT_EQ(after.syncState, 1);
    EXPECT_EQ(after.syncTime, row.syncTime + 1);
    EXPECT_EQ(after.version, 5);
    EXPECT_EQ(std::tuple(after.serverRev, after.syncConflictState, after.assignedTime), std::tuple(17, 1, 99));
    EXPECT_EQ(after.assignedToUserId, 4);

    // A missing row changes nothing.
    EXPECT_EQ(drive(repo.update(edit.copyWith({.id = 999, .todoIndexId = QStringLiteral("gone")}), false)), 0);
    EXPECT_FALSE(exists(QStringLiteral("gone")));
}

// Rows inserted into one batch appear together at the commit, each after every earlier row.
TEST_F(TaskRepositoryTest, BatchedInsertsShareTheCommittedMaximum)
{
    put(Todo{.todoIndexId = QStringLiteral("old"), .trend = 50000});
    const auto db = drive(DBHelper::getDB());
    Batch batch = db->batch();
    for (const char *id : {"a", "b", "c"}) {
        // With a batch passed in, the insert only adds to it, and the row cannot be read until the
        // commit.
        drive(repo.insert(Todo{.todoIndexId = QString::fromLatin1(id)}, true, batch));
    }
    EXPECT_FALSE(exists(QStringLiteral("a")));
    drive(db->commit(batch));
    for (const char *id : {"a", "b", "c"}) {
        const qint64 trend = stored(QString::fromLatin1(id)).trend;
        // All three keys are derived from the committed 50000, since none of the rows sees the
        // others: 50000 + 10000 up to 50000 + 19999. Their order among themselves is not checked.
        EXPECT_GE(trend, 60000);
        EXPECT_LE(trend, 69999);
    }
}
