#include "SyncStoreTestSupport.h"

#include "core/db/DbError.h"
#include "core/sync/SyncJson.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/UnsentChanges.h"

#include <QJsonArray>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
QJsonObject titled(const QString &title)
{
    return QJsonObject { { QStringLiteral("title"), title } };
}
} // namespace

// A second merge of a record rewrites its one pending row: same id and creation time, the new
// action, base revision and payload (replaced whole).
TEST_F(SyncStoreTest, TwoMergesLeaveOnePendingRowKeepingIdAndCreation)
{
    const QString first = merge(QStringLiteral("t1"), titled(QStringLiteral("a")));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.split(QLatin1Char(':')).mid(0, 5).join(QLatin1Char(':')),
        QStringLiteral("D:7:todo:t1:1700000000000"));
    EXPECT_EQ(row(first)->baseRev, 0);
    clock->advance(5000);
    const QString second
        = merge(QStringLiteral("t1"), titled(QStringLiteral("b")), 9, QStringLiteral("delete"));
    EXPECT_EQ(second, first);
    const QList<SyncV2PendingMutation> rows = rowsOf(QStringLiteral("todo"), QStringLiteral("t1"), 7);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].createdAt, 1'700'000'000'000);
    EXPECT_EQ(rows[0].updatedAt, 1'700'000'005'000);
    EXPECT_EQ(rows[0].action, QStringLiteral("delete"));
    EXPECT_EQ(rows[0].baseRev, 9);
    EXPECT_EQ(
        SyncV2PendingMutationDao::safeDecodePayloadJson(rows[0].payloadJson), titled(QStringLiteral("b")));
    EXPECT_EQ(rows[0].state, QStringLiteral("pending"));
}

// An assignment waiting in a task's pending payload survives every later merge, also one built
// before it on an older read of the task: the key stays, with the task's assignee as stored now.
// Without a waiting assignment no merge adds the key.
TEST_F(SyncStoreTest, AnAssignmentWaitingToBeSentSurvivesLaterMerges)
{
    exec(QStringLiteral("INSERT INTO Todo (todoIndexId, assignedToUserId, userId) VALUES ('t1', 42, 7), ('t2', 5, 7)"));
    const QString id = merge(QStringLiteral("t1"),
        QJsonObject { { QStringLiteral("title"), QStringLiteral("a") }, { QStringLiteral("assignedToUserId"), 42 } });
    merge(QStringLiteral("t1"), titled(QStringLiteral("b")));
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(row(id)->payloadJson),
        (QJsonObject { { QStringLiteral("title"), QStringLiteral("b") }, { QStringLiteral("assignedToUserId"), 42 } }));
    exec(QStringLiteral("UPDATE Todo SET assignedToUserId = 43 WHERE todoIndexId = 't1'"));
    merge(QStringLiteral("t1"),
        QJsonObject { { QStringLiteral("title"), QStringLiteral("c") }, { QStringLiteral("assignedToUserId"), 42 } });
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(row(id)->payloadJson).value(QStringLiteral("assignedToUserId")),
        43);
    const QString other = merge(QStringLiteral("t2"), titled(QStringLiteral("x")));
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(row(other)->payloadJson), titled(QStringLiteral("x")));
}

// An edit while the record's mutation is in flight makes a second row with a new id and never
// touches the row in flight.
TEST_F(SyncStoreTest, MergeDuringFlightMakesASecondRow)
{
    const QString sent = merge(QStringLiteral("t1"), titled(QStringLiteral("a")));
    drive(dao().setStateByMutationIds({ sent }));
    clock->advance(10);
    const QString next = merge(QStringLiteral("t1"), titled(QStringLiteral("b")), 3);
    ASSERT_FALSE(next.isEmpty());
    EXPECT_NE(next, sent);
    EXPECT_EQ(row(sent)->state, QStringLiteral("inflight"));
    EXPECT_EQ(
        SyncV2PendingMutationDao::safeDecodePayloadJson(row(sent)->payloadJson), titled(QStringLiteral("a")));
    EXPECT_EQ(row(next)->state, QStringLiteral("pending"));
    EXPECT_EQ(
        drive(dao().queryPendingByEntity(QStringLiteral("t1"), QStringLiteral("todo"), 7))->mutationId, next);
    EXPECT_EQ(count(), 2);
}

// A merge that lacks the user, the device, the type, the id or the action writes nothing.
TEST_F(SyncStoreTest, MergeWithAMissingPartWritesNothing)
{
    struct Case
    {
        const char *what;
        QString action, device, entityId, entityType;
        qint64 userId;
    };
    const QString u = QStringLiteral("upsert"), d = QStringLiteral("D"), id = QStringLiteral("t1"),
                  type = QStringLiteral("todo");
    const Case cases[] = {
        { "no device", u, {}, id, type, 7 },
        { "user 0", u, d, id, type, 0 },
        { "signed out", u, d, id, type, -1 },
        { "no action", {}, d, id, type, 7 },
        { "no record id", u, d, {}, type, 7 },
        { "no entity type", u, d, id, {}, 7 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(drive(dao().upsertOrMergeLatestPendingIntent(c.action, 1, c.device, c.entityId,
                      c.entityType, titled(QStringLiteral("x")), c.userId)),
            QString())
            << c.what;
    }
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(dao().buildNextMutationId({}, id, type, 7).isEmpty());
}

// A merge is one transaction: when any of its statements fails, the pending row keeps what it
// held (no half-written row, no row of the record deleted), and the failure reaches the caller.
TEST_F(SyncStoreTest, AFailedMergeChangesNothing)
{
    const QString first
        = merge(QStringLiteral("t1"), QJsonObject { { QStringLiteral("assignedToUserId"), 42 } }, 4);
    for (const char *failing : { "UPDATE", "DELETE" }) {
        SqlConnection::setStatementHook([failing](const QString &sql) {
            if (sql.startsWith(QLatin1String(failing))) {
                throw DbError(1, QStringLiteral("injected"));
            }
        });
        EXPECT_THROW(merge(QStringLiteral("t1"), titled(QStringLiteral("lost")), 5), DbError) << failing;
        SqlConnection::setStatementHook({});
        const std::optional<SyncV2PendingMutation> kept = row(first);
        ASSERT_TRUE(kept) << failing;
        EXPECT_EQ(kept->baseRev, 4) << failing;
        EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(kept->payloadJson),
            (QJsonObject { { QStringLiteral("assignedToUserId"), 42 } }))
            << failing;
        EXPECT_EQ(count(), 1) << failing;
    }
}

// Merges of one record started together, as intents of a burst of edits are, end with one
// pending row holding the last payload.
TEST_F(SyncStoreTest, InterleavedMergesOfOneRecordLeaveOneRow)
{
    std::vector<QCoro::Task<QString>> merges;
    for (int i = 0; i < 6; ++i) {
        merges.push_back(
            dao().upsertOrMergeLatestPendingIntent(QStringLiteral("upsert"), i, QStringLiteral("D"),
                QStringLiteral("t1"), QStringLiteral("todo"), QJsonObject { { QStringLiteral("n"), i } }, 7));
    }
    QStringList ids;
    for (QCoro::Task<QString> &task : merges) {
        ids.append(drive(std::move(task)));
    }
    EXPECT_EQ(ids.size(), 6);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 1);
    const QList<SyncV2PendingMutation> rows = rowsOf(QStringLiteral("todo"), QStringLiteral("t1"), 7);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(rows[0].payloadJson),
        (QJsonObject { { QStringLiteral("n"), 5 } }));
}

// The roll-backs move only rows still in flight and never stamp the time; marking in flight
// takes every named row and stamps it; blank ids run no statement.
TEST_F(SyncStoreTest, RollBacksTouchOnlyRowsInFlight)
{
    const QString pending = merge(QStringLiteral("p"), {});
    const QString flying = merge(QStringLiteral("f"), {});
    const QString other = merge(QStringLiteral("o"), {});
    const QString conflict = merge(QStringLiteral("c"), {});
    drive(dao().setConflictSnapshot(QStringLiteral("c"), QStringLiteral("todo"), conflict,
        QJsonObject { { QStringLiteral("serverRev"), 3 } }, 7));
    clock->advance(100);
    drive(dao().setStateByMutationIds({ flying, QStringLiteral(" "), other }));
    EXPECT_EQ(row(flying)->updatedAt, 1'700'000'000'100);
    clock->advance(100);

    drive(dao().rollbackInflightToPendingByMutationIds({ pending, flying, conflict }));
    EXPECT_EQ(row(pending)->state, QStringLiteral("pending"));
    EXPECT_EQ(row(flying)->state, QStringLiteral("pending"));
    EXPECT_EQ(row(flying)->updatedAt, 1'700'000'000'100);
    EXPECT_EQ(row(conflict)->state, QStringLiteral("conflict"));
    EXPECT_EQ(row(other)->state, QStringLiteral("inflight"));

    drive(dao().rollbackInflightToPending(conflict));
    EXPECT_EQ(row(conflict)->state, QStringLiteral("conflict"));

    int statements = 0;
    SqlConnection::setStatementHook([&statements](const QString &sql) {
        statements += sql.contains(QLatin1String("SyncV2PendingMutation")) ? 1 : 0;
    });
    drive(dao().setStateByMutationIds({ QStringLiteral(""), QStringLiteral("  ") }));
    drive(dao().rollbackInflightToPendingByMutationIds({ QStringLiteral("\t") }));
    EXPECT_EQ(statements, 0);
}

// A conflict snapshot turns the row into a conflict row, or makes one when the mutation has no
// row; an empty snapshot changes nothing; setState and a new payload bring a row back to pending.
TEST_F(SyncStoreTest, ConflictRowsAndTheirWayBack)
{
    const QJsonObject snapshot { { QStringLiteral("title"), QStringLiteral("server") } };
    const QString id = merge(QStringLiteral("t1"), titled(QStringLiteral("mine")), 2);
    drive(dao().setConflictSnapshot(QStringLiteral("t1"), QStringLiteral("todo"), id, {}, 7));
    EXPECT_EQ(row(id)->state, QStringLiteral("pending"));
    drive(dao().setConflictSnapshot(QStringLiteral("t1"), QStringLiteral("todo"), id, snapshot, 7));
    EXPECT_EQ(row(id)->state, QStringLiteral("conflict"));
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodeServerSnapshotJson(row(id)->serverSnapshotJson), snapshot);
    EXPECT_TRUE(drive(dao().hasConflictForEntity(QStringLiteral("t1"), QStringLiteral("todo"), 7)));
    // A conflict row is never merged into: the next edit gets a pending row of its own.
    EXPECT_NE(merge(QStringLiteral("t1"), titled(QStringLiteral("later"))), id);

    drive(dao().setConflictSnapshot(
        QStringLiteral("g"), QStringLiteral("tag"), QStringLiteral("R:1"), snapshot, 7));
    const std::optional<SyncV2PendingMutation> made = row(QStringLiteral("R:1"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->action, QString());
    EXPECT_EQ(made->payloadJson, QStringLiteral("{}"));
    EXPECT_EQ(made->baseRev, 0);
    EXPECT_EQ(made->state, QStringLiteral("conflict"));
    EXPECT_EQ(drive(dao().queryConflicts(7)).value(0).mutationId, id);

    drive(dao().setConflictSnapshot(QStringLiteral("h"), QStringLiteral("tag"), QStringLiteral("R:2"),
        QJsonObject { { QStringLiteral("x"), 1 } }, 7));
    exec(QStringLiteral(
        "UPDATE SyncV2PendingMutation SET serverSnapshotJson = '{}' WHERE mutationId = 'R:2'"));
    const QList<SyncV2PendingMutation> bare = drive(dao().queryConflictsWithoutSnapshot(7));
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].mutationId, QStringLiteral("R:2"));

    clock->advance(50);
    drive(dao().setState(id));
    EXPECT_EQ(row(id)->state, QStringLiteral("pending"));
    EXPECT_EQ(row(id)->updatedAt, 1'700'000'000'050);
    drive(dao().updatePayloadAndState(QStringLiteral("R:1"), titled(QStringLiteral("again"))));
    EXPECT_EQ(row(QStringLiteral("R:1"))->state, QStringLiteral("pending"));
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(row(QStringLiteral("R:1"))->payloadJson),
        titled(QStringLiteral("again")));
}

// What waits for upload is read from the records by the upload's own rules, whatever pending rows
// stand: not sample data nor a mark of a sample task, not a template marked 1 nor a deleted focus
// record, not another user's record; and the user's rows all go at once.
TEST_F(SyncStoreTest, UnsentChangesFollowTheUploadRules)
{
    exec(
        QStringLiteral("INSERT INTO Todo (todoIndexId, userId, isSample, syncState) VALUES ('st', 7, 1, 1)"));
    exec(QStringLiteral(
        "INSERT INTO Category (categoryIndexId, userId, isSample, syncState) VALUES ('sc', 7, 1, 1)"));
    exec(QStringLiteral("INSERT INTO Trob (trobIndexId, todoIndexId, userId, isSample, syncState) "
                        "VALUES ('sf', 'st', 7, 0, 1)"));
    exec(QStringLiteral("INSERT INTO Template (templateIndexId, userId, syncState) VALUES ('tp', 7, 1)"));
    exec(QStringLiteral(
        "INSERT INTO Tomato (tomatoIndexId, userId, syncState, serverRev) VALUES ('tm', 7, -1, 5)"));
    exec(QStringLiteral("INSERT INTO Tag (tagIndexId, title, userId, syncState) VALUES ('x', 'x', 8, 1)"));
    merge(QStringLiteral("st"), {});
    merge(QStringLiteral("sc"), {}, {}, QStringLiteral("upsert"), 7, QStringLiteral("category"));
    const QString mark
        = merge(QStringLiteral("sf"), {}, {}, QStringLiteral("upsert"), 7, QStringLiteral("trob"));
    drive(dao().setStateByMutationIds({ mark }));
    merge(QStringLiteral("tp"), {}, {}, QStringLiteral("upsert"), 7, QStringLiteral("template"));
    merge(QStringLiteral("tm"), {}, {}, QStringLiteral("upsert"), 7, QStringLiteral("tomato"));
    merge(QStringLiteral("orphan"), {}, {}, QStringLiteral("upsert"), 7);
    merge(QStringLiteral("x"), {}, {}, QStringLiteral("upsert"), 8, QStringLiteral("tag"));
    EXPECT_FALSE(drive(UnsentChanges::any(7)));
    EXPECT_FALSE(drive(UnsentChanges::any(-1)));
    EXPECT_TRUE(drive(UnsentChanges::any(8)));

    exec(QStringLiteral(
        "INSERT INTO Todo (todoIndexId, userId, syncState, serverRev) VALUES ('deleted-here', 7, -1, 2)"));
    EXPECT_TRUE(drive(UnsentChanges::any(7)));
    ASSERT_EQ(drive(UnsentChanges::list(7)).size(), 1);
    EXPECT_EQ(drive(UnsentChanges::list(7)).first().id, QStringLiteral("deleted-here"));
    EXPECT_EQ(drive(UnsentChanges::list(7)).first().syncState, -1);

    drive(dao().deleteAllByUserId(7));
    EXPECT_EQ(count(QStringLiteral("userId = 7")), 0);
    EXPECT_EQ(count(QStringLiteral("userId = 8")), 1);
}

// The record id is read back from every form of mutation id, counting parts from the end.
TEST(SyncMutationIdTest, RecordIdReadBackFromMutationIds)
{
    struct Case
    {
        const char *type;
        const char *mutationId;
        const char *expected;
    };
    const Case cases[] = {
        { "todo", "D:7:todo:7_1_x:9:5", "7_1_x" },
        { "category", "D:7:todo:7_1_x:9:5", "" },
        { "todo", "D:resolve:7:todo:7_1_x:9:5", "7_1_x" },
        { "todo", "D:resolve:7:todo:7_1_x:9:5:3", "7_1_x" },
        { "tag", "D:resolve:7:todo:7_1_x:9:5:3", "" },
        { "todo", "D:7:todo", "" },
        { "todo", "", "" },
        { "tag", "D:7:tag:g1:upsert", "g1" },
        { "tag", "D:7:tag:g1:delete:5", "g1" },
        { "tag", "7:tag:g1:5", "g1" },
        { "todo", "D:7:todo:abc:1700000000000:2147483647", "abc" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SyncV2All::_inferEntityIdFromMutationId(
                      QString::fromLatin1(c.type), QString::fromLatin1(c.mutationId)),
            QString::fromLatin1(c.expected))
            << c.type << " " << c.mutationId;
    }
}

// Stored texts that are not a JSON object decode to an empty object; only text that is no JSON
// at all leaves a line in the log.
TEST_F(SyncStoreTest, DecodersNeverFail)
{
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(QStringLiteral("[1,2]")), QJsonObject());
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(QString()), QJsonObject());
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodeServerSnapshotJson(QStringLiteral("\"x\"")), QJsonObject());
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodePayloadJson(QStringLiteral("{nope")), QJsonObject());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("SyncV2PendingMutationDao decode payload failed: ")))
        << log[0].toStdString();
    EXPECT_EQ(SyncV2PendingMutationDao::safeDecodeServerSnapshotJson(QStringLiteral("{\"a\":1}")),
        (QJsonObject { { QStringLiteral("a"), 1 } }));
}

// Whole numbers are read from integers, other numbers, numeric text and nothing else.
TEST(SyncJsonTest, WholeNumbersReadTolerantly)
{
    struct Case
    {
        QJsonValue value;
        qint64 expected;
    };
    const Case cases[] = {
        { QJsonValue(qint64(9007199254740993)), 9007199254740993 },
        { QJsonValue(-3), -3 },
        { QJsonValue(2.9), 2 },
        { QJsonValue(-2.9), -2 },
        { QJsonValue(1e30), 0 },
        { QJsonValue(QStringLiteral("42")), 42 },
        { QJsonValue(QStringLiteral(" 42 ")), 42 },
        { QJsonValue(QStringLiteral("4.5")), 0 },
        { QJsonValue(QStringLiteral("x")), 0 },
        { QJsonValue(true), 0 },
        { QJsonValue(QJsonArray { 1 }), 0 },
        { QJsonValue(), 0 },
        { QJsonValue(QJsonValue::Undefined), 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SyncJson::asInt(c.value), c.expected)
            << QJsonDocument(QJsonArray { c.value }).toJson().toStdString();
    }
    const QJsonObject parsed = QJsonDocument::fromJson("{\"rev\": 9007199254740993}").object();
    EXPECT_EQ(SyncJson::asInt(parsed.value(QStringLiteral("rev"))), 9007199254740993);
    EXPECT_EQ(SyncJson::asInt(QJsonValue(QStringLiteral("x")), -1), -1);
}
