#include "core/tasks/CoreDataStamp.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
Todo storedRow()
{
    return Todo{.todoIndexId = QStringLiteral("t1"),
                .syncState = 100,
                .syncTime = 5000,
                .version = 7,
                .serverRev = 42,
                .lastModifiedBy = 9,
                .lastModifiedDeviceId = QStringLiteral("dev-b"),
                .syncConflictState = 1,
                .assignedToUserId = 3,
                .assignedByUserId = 4,
                .assignedTime = 777};
}
} // namespace

// A new row gets its ids, order key, owner and a clean sync state whatever the caller passed.
TEST(CoreDataStampTest, InsertStampsEveryBookkeepingField)
{
    const Todo given{.id = 99,
                     .todoIndexId = QStringLiteral("ignored"),
                     .generateTime = 0,
                     .trend = 123456789,
                     .title = QStringLiteral("买菜"),
                     .syncState = 100,
                     .syncTime = 1,
                     .uuid = 5,
                     .version = 8,
                     .userId = 77,
                     .ownerId = 78,
                     .serverRev = 3,
                     .lastModifiedBy = 4,
                     .lastModifiedDeviceId = QStringLiteral("dev"),
                     .syncConflictState = 1,
                     .assignedToUserId = 6,
                     .assignedByUserId = 7,
                     .assignedTime = 8};
    const Todo row = CoreDataStamp::forInsert(
        given, {.todoIndexId = QStringLiteral("new"), .userId = 12, .maxTrend = 50000, .trendDelta = 12345, .nowMs = 1000});
    EXPECT_FALSE(row.id.has_value());
    EXPECT_EQ(row.todoIndexId, QStringLiteral("new"));
    EXPECT_EQ(row.groupIndexId, QStringLiteral("new"));
    EXPECT_EQ(row.generateTime, 1000);
    EXPECT_EQ(row.trend, 62345);
    EXPECT_EQ(row.title, QStringLiteral("买菜"));
    EXPECT_EQ(std::tuple(row.syncState, row.syncTime, row.uuid, row.version), std::tuple(0, 1000, 0, 0));
    EXPECT_EQ(std::tuple(row.userId, row.ownerId), std::tuple(12, 12));
    EXPECT_EQ(std::tuple(row.serverRev, row.lastModifiedBy, row.syncConflictState), std::tuple(0, 0, 0));
    EXPECT_TRUE(row.lastModifiedDeviceId.isEmpty());
    EXPECT_EQ(std::tuple(row.assignedToUserId, row.assignedByUserId, row.assignedTime), std::tuple(6, 7, 8));

    const Todo kept = CoreDataStamp::forInsert(given.copyWith({.groupIndexId = QStringLiteral("series"), .generateTime = 55}),
                                               {.todoIndexId = QStringLiteral("new"), .userId = -1, .nowMs = 1000});
    EXPECT_EQ(kept.groupIndexId, QStringLiteral("series"));
    EXPECT_EQ(kept.generateTime, 55);
    EXPECT_EQ(std::tuple(kept.userId, kept.ownerId), std::tuple(-1, -1));
}

// An edit marks the row changed unless it marks it deleted.
TEST(CoreDataStampTest, EditSyncStateTable)
{
    const std::pair<qint64, qint64> cases[] = {{0, 1}, {1, 1}, {100, 1}, {-1, -1}, {-2, -2}, {7, 1}};
    for (auto [given, stored] : cases) {
        const Todo row = CoreDataStamp::forUpdate(storedRow().copyWith({.syncState = given}), storedRow(), 1000);
        EXPECT_EQ(row.syncState, stored) << given;
    }
}

// A live copy read before the task was deleted (in the trash, or deleted for good, sent or not)
// keeps the deletion and its time, with the copy's edit; a live row takes the edit as it is.
TEST(CoreDataStampTest, AnEditFromBeforeADeletionKeepsIt)
{
    const struct
    {
        qint64 storedState, storedDeleteTime, wantState, wantDeleteTime;
    } cases[] = { { -1, 500, -1, 500 }, { -2, 500, -1, 500 }, { -1, 1, -1, 1 }, { 100, 0, 1, 0 } };
    for (const auto &c : cases) {
        const Todo stored = storedRow().copyWith({ .syncState = c.storedState, .deleteTime = c.storedDeleteTime });
        const Todo row = CoreDataStamp::forUpdate(
            storedRow().copyWith({ .title = QStringLiteral("改"), .syncState = 100, .deleteTime = 0 }), stored, 1000);
        EXPECT_EQ(std::tuple(row.syncState, row.deleteTime), std::tuple(c.wantState, c.wantDeleteTime))
            << c.storedState;
        EXPECT_EQ(row.title, QStringLiteral("改"));
    }
}

// `syncTime` and `version` grow past every known value, also when the clock went back.
TEST(CoreDataStampTest, EditSyncTimeAndVersionAlwaysGrow)
{
    struct Case
    {
        qint64 now, storedTime, givenTime, storedVersion, givenVersion, wantTime, wantVersion;
    } cases[] = {
        {9000, 5000, 0, 7, 0, 9001, 8}, // now is the largest
        {1000, 5000, 0, 7, 3, 5001, 8}, // the clock went back behind the stored row
        {1000, 5000, 8000, 7, 11, 8001, 12}, // the caller's values are the largest
    };
    for (const Case &c : cases) {
        const Todo stored = storedRow().copyWith({.syncTime = c.storedTime, .version = c.storedVersion});
        const Todo row = CoreDataStamp::forUpdate(stored.copyWith({.syncTime = c.givenTime, .version = c.givenVersion}),
                                                  stored, c.now);
        EXPECT_EQ(row.syncTime, c.wantTime);
        EXPECT_EQ(row.version, c.wantVersion);
    }
    // Without a stored row the stored values count as 0.
    const Todo row = CoreDataStamp::forUpdate(Todo{.syncTime = 10, .version = 2}, std::nullopt, 5);
    EXPECT_EQ(std::tuple(row.syncTime, row.version), std::tuple(11, 3));
}

// An edit cannot change what only the sync layers set, but may change the assignee.
TEST(CoreDataStampTest, EditKeepsServerBookkeeping)
{
    const Todo edit = storedRow().copyWith({.serverRev = 1,
                                            .lastModifiedBy = 2,
                                            .lastModifiedDeviceId = QStringLiteral("x"),
                                            .syncConflictState = 0,
                                            .assignedToUserId = 55,
                                            .assignedByUserId = 1,
                                            .assignedTime = 2});
    const Todo row = CoreDataStamp::forUpdate(edit, storedRow(), 1000);
    EXPECT_EQ(std::tuple(row.serverRev, row.lastModifiedBy, row.syncConflictState), std::tuple(42, 9, 1));
    EXPECT_EQ(row.lastModifiedDeviceId, QStringLiteral("dev-b"));
    EXPECT_EQ(std::tuple(row.assignedByUserId, row.assignedTime), std::tuple(4, 777));
    EXPECT_EQ(row.assignedToUserId, 55);

    // Nothing to protect without a stored row.
    const Todo unprotected = CoreDataStamp::forUpdate(edit, std::nullopt, 1000);
    EXPECT_EQ(std::tuple(unprotected.serverRev, unprotected.assignedTime), std::tuple(1, 2));
}

// An edited repeating row without a series id starts its own series; a plain one keeps "".
TEST(CoreDataStampTest, EditSeriesIdTable)
{
    struct Case
    {
        QString group;
        qint64 repeatMode;
        QString want;
    } cases[] = {{{}, 0, {}}, {{}, 1, QStringLiteral("t1")}, {QStringLiteral("g"), 1, QStringLiteral("g")},
                 {QStringLiteral("g"), 0, QStringLiteral("g")}};
    for (const Case &c : cases) {
        const Todo row = CoreDataStamp::forUpdate(storedRow().copyWith({.groupIndexId = c.group, .repeatMode = c.repeatMode}),
                                                  storedRow(), 1000);
        EXPECT_EQ(row.groupIndexId, c.want) << c.repeatMode;
    }
}
