#include "SyncSessionSupport.h"

#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"
#include "core/model/TodoTag.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/sync/SyncRecordRules.h"
#include "core/sync/SyncUploadEngine.h"

#include <tuple>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The row of SyncV2PendingMutation a record has beside it, if any.
enum class Row {
    None,
    Pending,
    PendingOnRevision,
    Inflight,
    Conflict,
    Refused,
    GivenUp,
    GivenUpEditedSince,
    ServerHeld
};

struct Verdict
{
    bool waits = false;
    bool neverStored = false;
    bool holdsChange = false;
    bool operator==(const Verdict &) const = default;
};

void PrintTo(const Verdict &v, std::ostream *os)
{
    *os << "waits " << v.waits << ", neverStored " << v.neverStored << ", holdsChange " << v.holdsChange;
}

class SyncRecordRulesTest : public SyncSessionTest
{
protected:
    // Stores a record of the user of `type` ("category" or "todo") with `syncState` and
    // `serverRev` (sent at sync time 5, version 2) and `row` beside it; gives the rules' answers
    // over the stored rows, after checking that the C++ forms answer the same.
    Verdict judge(const QString &type, qint64 syncState, qint64 serverRev, Row row)
    {
        const QString id = QStringLiteral("r%1").arg(++m_next);
        const bool isCategory = type == QStringLiteral("category");
        const SyncEntityDesc &desc = *SyncEntityDesc::byType(type);
        drive(db()->insert(desc.table,
            isCategory ? CategoryEntity { .categoryIndexId = id,
                .syncState = syncState,
                .syncTime = 5,
                .version = 2,
                .userId = 7,
                .serverRev = serverRev }
                             .toJson()
                       : Todo { .todoIndexId = id,
                           .syncState = syncState,
                           .syncTime = 5,
                           .version = 2,
                           .userId = 7,
                           .serverRev = serverRev }
                             .toJson()));
        QString state;
        qint64 baseRev = 0;
        QString payload = QStringLiteral(R"({"syncTime":5,"version":2})");
        switch (row) {
        case Row::None:
            break;
        case Row::Pending:
            state = QStringLiteral("pending");
            break;
        case Row::PendingOnRevision:
            state = QStringLiteral("pending");
            baseRev = 3;
            break;
        case Row::Inflight:
            state = QStringLiteral("inflight");
            break;
        case Row::Conflict:
            state = QStringLiteral("conflict");
            break;
        case Row::Refused:
            state = QStringLiteral("refused");
            break;
        case Row::GivenUp:
            state = QStringLiteral("given_up");
            break;
        case Row::GivenUpEditedSince:
            state = QStringLiteral("given_up");
            payload = QStringLiteral(R"({"syncTime":4,"version":2})");
            break;
        case Row::ServerHeld:
            state = SyncRecordRules::kServerHeld;
            payload = QStringLiteral("{}");
            break;
        }
        if (!state.isEmpty()) {
            exec(QStringLiteral(
                     "INSERT INTO SyncV2PendingMutation (mutationId, userId, entityType, entityId, action, "
                     "baseRev, payloadJson, state) VALUES (?, 7, ?, ?, 'upsert', ?, ?, ?)"),
                { QStringLiteral("m-") + id, type, id, baseRev, payload, state });
        }
        const QString c = desc.table;
        // A condition over the record's row; `leading` are its own arguments.
        const auto sqlSays = [&](const QString &condition, QList<FieldValue> leading = {}) {
            return drive(db()->rawQuery(
                             QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END FROM %2 WHERE %3 = ?")
                                 .arg(condition, c, QString::fromLatin1(desc.idField)),
                             leading + QList<FieldValue> { id }))
                       .at(0, 0)
                       .integer()
                == 1;
        };
        const Verdict inSql { sqlSays(SyncRecordRules::waitsForUploadSql(c)),
            sqlSays(SyncRecordRules::neverStoredSql(desc, c, true), { QString() }),
            sqlSays(SyncRecordRules::holdsChangeSql(desc, c)) };
        // The C++ forms, over what a caller holding the record reads beside it.
        const SyncRecordFacts facts { .syncState = syncState,
            .serverRev = serverRev,
            .serverMayHold = drive(SyncLocalRemoval::serverMayHold(type, id, 7)) };
        EXPECT_EQ(SyncRecordRules::waitsForUpload(syncState), inSql.waits)
            << "the SQL and C++ forms disagree";
        EXPECT_EQ(SyncRecordRules::unknownToServer(facts),
            sqlSays(SyncRecordRules::unknownToServerSql(desc, c, false)))
            << "the SQL and C++ forms disagree";
        EXPECT_EQ(SyncRecordRules::neverSeenDeletion(facts),
            sqlSays(SyncRecordRules::neverSeenDeletionSql(desc, c)))
            << "the SQL and C++ forms disagree";

        // Removing a category drops it outright exactly when the server cannot hold it (a task is
        // always marked deleted and sent).
        if (!isCategory) {
            return inSql;
        }
        const bool dropped = drive(SyncLocalRemoval::remove<CategoryEntity>(desc, id))
            == SyncLocalRemoval::Removal::Dropped;
        EXPECT_EQ(dropped, inSql.neverStored);
        return inSql;
    }

    int m_next = 0;
};

} // namespace

// Every sync state, revision and row beside the record: the SQL and C++ forms of each rule agree,
// and a removal follows the "never stored" rule.
TEST_F(SyncRecordRulesTest, SqlAndCppFormsAgreeEverywhere)
{
    for (const QString &type : { QStringLiteral("category"), QStringLiteral("todo") }) {
        for (const qint64 syncState : { 0, 1, -1, -2, 100 }) {
            for (const qint64 serverRev : { 0, 3 }) {
                for (const Row row :
                    { Row::None, Row::Pending, Row::PendingOnRevision, Row::Inflight, Row::Conflict,
                        Row::Refused, Row::GivenUp, Row::GivenUpEditedSince, Row::ServerHeld }) {
                    SCOPED_TRACE(testing::Message() << type.toStdString() << ", syncState " << syncState
                                                    << ", serverRev " << serverRev << ", row " << int(row));
                    judge(type, syncState, serverRev, row);
                }
            }
        }
    }
}

// What each rule answers, situation by situation.
TEST_F(SyncRecordRulesTest, RuleTable)
{
    struct Case
    {
        const char *situation;
        const char *type;
        qint64 syncState;
        qint64 serverRev;
        Row row;
        Verdict expected;
    };
    const QList<Case> cases {
        { "new here", "category", 0, 0, Row::None, { true, true, true } },
        { "new here and queued", "category", 0, 0, Row::Pending, { true, true, true } },
        { "a new task edited", "todo", 1, 0, Row::None, { true, true, true } },
        { "a category edited without a revision: it was in step once", "category", 1, 0, Row::None,
            { true, false, true } },
        { "edited, on the server", "todo", 1, 3, Row::None, { true, false, true } },
        { "in step", "category", 100, 3, Row::None, { false, false, false } },
        { "in step, no revision came back", "todo", 100, 0, Row::None, { false, false, true } },
        { "deleted here, never on the server", "category", -1, 0, Row::None, { true, false, false } },
        { "deletion confirmed", "todo", -2, 3, Row::None, { false, false, false } },
        { "creation in flight: its reply may be lost", "todo", 0, 0, Row::Inflight, { true, false, true } },
        { "answered by a conflict", "todo", 1, 0, Row::Conflict, { true, false, true } },
        { "queued on a revision", "todo", 1, 0, Row::PendingOnRevision, { true, false, true } },
        { "a creation refused", "category", 0, 0, Row::Refused, { true, true, true } },
        { "the server holds it, no revision here", "todo", 1, 0, Row::ServerHeld, { true, false, true } },
        { "a change given up", "todo", 1, 3, Row::GivenUp, { true, false, false } },
        { "a change given up, edited since", "category", 1, 3, Row::GivenUpEditedSince,
            { true, false, true } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        EXPECT_EQ(judge(QString::fromLatin1(c.type), c.syncState, c.serverRev, c.row), c.expected);
    }
}

// The state an edit leaves, type by type: a deletion stays one (also for a list moved out from
// under one that left), a new record stays new where its type's edits keep it so (a list, a
// key-task mark), and the rest becomes edited; the stamp of an edit writes that state with the
// time and the next version.
TEST_F(SyncRecordRulesTest, AnEditKeepsADeletion)
{
    struct Case
    {
        const char *type;
        qint64 before;
        qint64 after;
    };
    const QList<Case> cases {
        { "category", 0, 0 },
        { "category", 1, 1 },
        { "category", 100, 1 },
        { "category", -1, -1 },
        { "category", -2, -2 },
        { "todo", 0, 1 },
        { "todo", 100, 1 },
        { "todo", -1, -1 },
        { "todo", -2, -2 },
        { "trob", 0, 0 },
        { "trob", 100, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.before);
        const SyncEntityDesc &desc = *SyncEntityDesc::byType(QString::fromLatin1(c.type));
        EXPECT_EQ(SyncRecordRules::editedState(desc, c.before), c.after);
        const TodoTag stamped
            = EditStamp::of(desc, TodoTag { .syncState = c.before, .syncTime = 1, .version = 3 }, 9);
        EXPECT_EQ(
            std::tuple(stamped.syncState, stamped.syncTime, stamped.version), std::tuple(c.after, 9, 4));
    }
}
