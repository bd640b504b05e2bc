#include "core/tasks/TaskTestSupport.h"

#include "core/db/DaoSupport.h"
#include "core/db/TrobDao.h"
#include "core/trob/TrobOperations.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class TrobOperationsTest : public TaskDbTest
{
protected:
    static std::optional<Trob> storedMark(const QString &trobIndexId)
    {
        const QList<Trob> rows = drive(TrobDao::instance().getAllTrobWithIndexId(trobIndexId));
        return rows.isEmpty() ? std::nullopt : std::optional<Trob>(rows.first());
    }
    static QList<Trob> allMarks()
    {
        return drive(DaoSupport::queryList<Trob>(QStringLiteral("SELECT * FROM Trob ORDER BY trend")));
    }

    TrobOperations &ops = globalProviderContainer().read(trobOperationProvider);
};

} // namespace

// A new mark gets an id, the signed-in owner, an order key after every mark and a new-row state;
// it queues no intent (it has no id yet) but asks for an upload. Two marks of one task and period
// are two rows.
TEST_F(TrobOperationsTest, AddStampsTheMark)
{
    const Trob fresh { .todoIndexId = QStringLiteral("T"),
        .trobType = 2,
        .startDate = QStringLiteral("2025-03-03 00:00:00.000"),
        .syncState = 100,
        .version = 7 };
    drive(ops.add(fresh));
    setUser(5);
    drive(ops.add(fresh));

    const QList<Trob> marks = allMarks();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_GE(marks[0].trend, 10000);
    EXPECT_LE(marks[0].trend, 19999);
    EXPECT_GE(marks[1].trend - marks[0].trend, 10000);
    EXPECT_EQ(marks[0].userId, -1);
    EXPECT_EQ(marks[1].userId, 5);
    for (const Trob &mark : marks) {
        EXPECT_FALSE(mark.trobIndexId.isEmpty());
        EXPECT_EQ(mark.todoIndexId, QStringLiteral("T"));
        EXPECT_EQ(mark.trobType, 2);
        EXPECT_EQ(mark.startDate, fresh.startDate);
        EXPECT_EQ(mark.syncState, 0);
        EXPECT_EQ(mark.version, 0);
        EXPECT_EQ(mark.syncTime, clock->nowMs());
    }
    EXPECT_NE(marks[0].trobIndexId, marks[1].trobIndexId);
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 2);
}

// Removing: a mark never uploaded goes at once; an uploaded one becomes a tombstone of the stored
// row, also when the mark handed in comes from a task list without its sync state, period, start,
// order or server revision; an unknown mark changes nothing.
TEST_F(TrobOperationsTest, RemoveDeletesOrLeavesATombstone)
{
    drive(TrobDao::instance().insert(Trob { .trobIndexId = QStringLiteral("new"), .todoIndexId = QStringLiteral("T") }, false));
    drive(TrobDao::instance().insert(Trob { .trobIndexId = QStringLiteral("up"),
                                         .todoIndexId = QStringLiteral("T"),
                                         .trobType = 3,
                                         .startDate = QStringLiteral("2025-03-01 00:00:00.000"),
                                         .trend = 12345,
                                         .syncState = 100,
                                         .version = 4,
                                         .serverRev = 12 },
        false));
    // As a task-list row hands them in: id and task only.
    drive(ops.remove(Trob { .trobIndexId = QStringLiteral("new"), .todoIndexId = QStringLiteral("T") }));
    drive(ops.remove(Trob { .trobIndexId = QStringLiteral("up"), .todoIndexId = QStringLiteral("T") }));
    EXPECT_EQ(drive(TrobService::instance().remove(Trob { .trobIndexId = QStringLiteral("gone") })), 0);

    EXPECT_FALSE(storedMark(QStringLiteral("new")).has_value());
    const std::optional<Trob> tombstone = storedMark(QStringLiteral("up"));
    ASSERT_TRUE(tombstone.has_value());
    EXPECT_EQ(tombstone->syncState, -1);
    EXPECT_EQ(tombstone->version, 5);
    EXPECT_EQ(tombstone->syncTime, clock->nowMs());
    EXPECT_EQ(tombstone->serverRev, 12);
    EXPECT_EQ(tombstone->trobType, 3);
    EXPECT_EQ(tombstone->trend, 12345);
    EXPECT_EQ(tombstone->startDate, QStringLiteral("2025-03-01 00:00:00.000"));
    EXPECT_TRUE(intents.idsOf(QStringLiteral("trob")).contains(QStringLiteral("up")));
    EXPECT_EQ(pushes, 3);
}
