#include "DbTestSupport.h"
#include "common/TestEnvironment.h"
#include "core/db/Creation.h"

#include "core/db/ChangeHub.h"
#include "core/db/LiveQuery.h"

#include <QCoreApplication>
#include <QCoroTask>

using namespace tarnwick;
using namespace tarnwick::test;

using AccessLayer = DbTest;

namespace {
QCoro::Task<qint64> countTags()
{
    auto db = co_await DBHelper::getDB();
    const ResultSet rows = co_await db->rawQuery(QStringLiteral("SELECT COUNT(*) FROM Tag"));
    co_return rows.at(0, 0).integer();
}
} // namespace

// Statements started one after the other reach the engine in that order; inserts report the
// new row number or 0 for an ignored conflict, updates and deletes the rows changed.
TEST_F(AccessLayer, StatementsRunInArrivalOrderWithTheirResults)
{
    auto database = db();
    auto first
        = database->rawInsert("INSERT OR IGNORE INTO Tag (tagIndexId, title) VALUES (?, ?)", { "a", "A" });
    auto duplicate
        = database->rawInsert("INSERT OR IGNORE INTO Tag (tagIndexId, title) VALUES (?, ?)", { "b", "A" });
    auto renamed = database->rawUpdate("UPDATE Tag SET title = ? WHERE tagIndexId = ?", { "B", "a" });
    auto rows = database->rawQuery("SELECT title FROM Tag");
    EXPECT_EQ(drive(std::move(first)), 1);
    EXPECT_EQ(drive(std::move(duplicate)), 0);
    EXPECT_EQ(drive(std::move(renamed)), 1);
    const ResultSet result = drive(std::move(rows));
    ASSERT_EQ(result.rowCount(), 1);
    EXPECT_EQ(result.value(0, "title").text(), QStringLiteral("B"));
    EXPECT_EQ(drive(database->rawDelete("DELETE FROM Tag")), 1);
}

// Text that looks like SQL stays a value: bound parameters never change the statement.
TEST_F(AccessLayer, BoundValuesNeverBecomeSql)
{
    auto database = db();
    const QString hostile = QStringLiteral("x'); DROP TABLE Tag; --");
    drive(database->insert("Tag", row({ { "tagIndexId", hostile }, { "title", hostile } })));
    EXPECT_EQ(drive(countTags()), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Tag WHERE title = ?", { hostile }), 1);
}

// A batch is one transaction: a failing statement leaves none of the batch behind and the
// error reaches the caller; a good batch yields one result per statement.
TEST_F(AccessLayer, BatchCommitsAllOrNothing)
{
    auto database = db();
    Batch failing = database->batch();
    failing.insert("Tag", row({ { "tagIndexId", "a" }, { "title", "A" } }));
    failing.rawUpdate("UPDATE Tag SET id = NULL WHERE tagIndexId = 'a'"); // type mismatch
    EXPECT_THROW(drive(database->commit(failing)), DbError);
    EXPECT_EQ(drive(countTags()), 0);

    Batch good = database->batch();
    good.insert("Tag", row({ { "tagIndexId", "a" }, { "title", "A" } }), ConflictAlgorithm::Ignore);
    good.insert("Tag", row({ { "tagIndexId", "b" }, { "title", "A" } }), ConflictAlgorithm::Ignore);
    good.update("Tag", row({ { "color", "ff000000" } }), "tagIndexId = ?", { "a" });
    EXPECT_EQ(drive(database->commit(good)), (QList<qint64> { 1, 0, 1 }));
    EXPECT_EQ(drive(database->commit(database->batch())), QList<qint64> {});
}

// An injected engine failure in the middle of a batch rolls it back; the connection keeps
// working for the next statement.
TEST_F(AccessLayer, FailureInjectedMidBatchRollsBack)
{
    auto database = db();
    Batch batch = database->batch();
    for (int i = 0; i < 10; ++i) {
        batch.insert("Tag", row({ { "tagIndexId", QString::number(i) }, { "title", QString::number(i) } }));
    }
    int seen = 0;
    SqlConnection::setStatementHook([&seen](const QString &sql) {
        if (sql.startsWith("INSERT") && ++seen == 6) {
            throw DbError(10, "disk I/O error");
        }
    });
    EXPECT_THROW(drive(database->commit(batch)), DbError);
    SqlConnection::setStatementHook({});
    EXPECT_EQ(drive(countTags()), 0);
    EXPECT_EQ(drive(database->commit(batch)).size(), 10);
    EXPECT_EQ(drive(countTags()), 10);
}

// A test's access hook sees every call of the layer in order and fails the one it throws for,
// as the database would, without the statement reaching the file; removed, calls run as before.
TEST_F(AccessLayer, AccessHookFailsTheChosenCall)
{
    auto database = db();
    int calls = 0;
    Database::setAccessHookForTests([&calls] {
        if (++calls == 2) {
            throw DbError(10, "injected");
        }
    });
    drive(database->insert("Tag", row({ { "tagIndexId", "a" }, { "title", "a" } })));
    EXPECT_THROW(drive(database->insert("Tag", row({ { "tagIndexId", "b" }, { "title", "b" } }))), DbError);
    drive(database->insert("Tag", row({ { "tagIndexId", "c" }, { "title", "c" } })));
    Database::setAccessHookForTests({});
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(drive(countTags()), 2);
    EXPECT_EQ(calls, 3);
}

// Change events arrive after the current step, in order, only at listeners subscribed when
// they were sent.
TEST(ChangeHubStreams, EventsAreQueuedOrderedAndNotReplayed)
{
    QObject context;
    QStringList seen;
    auto &hub = ChangeHub::instance();
    const auto todo = hub.subscribe(ChangeHub::Table::Todo, &context, [&] { seen << "todo"; });
    const auto tag = hub.subscribe(ChangeHub::Table::Tag, &context, [&] { seen << "tag"; });
    hub.notify(ChangeHub::Table::Tag);
    hub.notify(ChangeHub::Table::Todo);
    hub.notify(ChangeHub::Table::Tomato);
    EXPECT_TRUE(seen.isEmpty());
    QStringList late;
    const auto lateConnection = hub.subscribe(ChangeHub::Table::Tag, &context, [&] { late << "tag"; });
    processEventsUntil([&] { return seen.size() == 2; });
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList { "tag", "todo" }));
    EXPECT_TRUE(late.isEmpty());
    for (const auto &c : { todo, tag, lateConnection }) {
        QObject::disconnect(c);
    }
}

// A live query runs once when listened to and exactly once more per change event, one run at
// a time; destroying it ends the runs.
TEST_F(AccessLayer, LiveQueryRunsOncePerEventWithoutOverlap)
{
    db();
    int active = 0;
    int maxActive = 0;
    int runs = 0;
    QList<qint64> results;
    auto live = std::make_unique<LiveQuery<qint64>>(
        QList<ChangeHub::Table> { ChangeHub::Table::Tag, ChangeHub::Table::Todo },
        [&]() -> QCoro::Task<qint64> {
            ++runs;
            maxActive = std::max(maxActive, ++active);
            return countTags();
        });
    QObject context;
    live->listen(&context, [&](const qint64 &n) {
        --active;
        results << n;
    });
    EXPECT_EQ(runs, 1); // the first run starts as soon as it is listened to
    for (int i = 0; i < 10; ++i) {
        ChangeHub::instance().notify(i % 2 ? ChangeHub::Table::Tag : ChangeHub::Table::Todo);
    }
    ChangeHub::instance().notify(ChangeHub::Table::Category); // not read: no run
    ASSERT_TRUE(processEventsUntil([&] { return results.size() == 11; }));
    EXPECT_EQ(maxActive, 1);
    live.reset();
    ChangeHub::instance().notify(ChangeHub::Table::Tag);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 11);
}

// A write committed while the first run is under way is never missed: its event leads to a
// further run that sees it.
TEST_F(AccessLayer, LiveQuerySeesAWriteMadeDuringItsFirstRun)
{
    auto database = db();
    QList<qint64> results;
    LiveQuery<qint64> live({ ChangeHub::Table::Tag }, [] { return countTags(); });
    QObject context;
    live.listen(&context, [&](const qint64 &n) { results << n; });
    // The first run is queued on the worker; this write lands after it, then notifies.
    drive(database->rawInsert("INSERT INTO Tag (tagIndexId, title) VALUES ('a', 'A')"));
    ChangeHub::instance().notify(ChangeHub::Table::Tag);
    ASSERT_TRUE(processEventsUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (QList<qint64> { 0, 1 }));
}

// A failed run shows its error and the query keeps listening: the next event runs it again.
TEST_F(AccessLayer, LiveQueryRecoversAfterAFailedRun)
{
    db();
    bool fail = true;
    QList<qint64> results;
    QStringList errors;
    LiveQuery<qint64> live({ ChangeHub::Table::Tag }, [&]() -> QCoro::Task<qint64> {
        if (fail) {
            return []() -> QCoro::Task<qint64> {
                auto db = co_await DBHelper::getDB();
                co_await db->rawQuery(QStringLiteral("SELECT * FROM NoSuchTable"));
                co_return 0;
            }();
        }
        return countTags();
    });
    QObject context;
    live.listen(
        &context, [&](const qint64 &n) { results << n; }, [&](const QString &e) { errors << e; });
    ASSERT_TRUE(processEventsUntil([&] { return errors.size() == 1; }));
    EXPECT_TRUE(errors.first().contains("no such table")) << errors.first().toStdString();
    EXPECT_TRUE(live.isListening());
    fail = false;
    ChangeHub::instance().notify(ChangeHub::Table::Tag);
    ASSERT_TRUE(processEventsUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results.first(), 0);
}
