#include "SyncSessionSupport.h"

#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"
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
    // `serverRev` (sent at sync time 5, version 2) and `row` beside it; gives the rules' answers in
    // C++, after checking that their SQL forms give the same answers over the stored rows.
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
        const SyncRecordFacts facts { .syncState = syncState,
            .serverRev = serverRev,
            .serverMayHold = !state.isEmpty() && SyncRecordRules::serverMayHoldRow(state, baseRev),
            .givenUpUnchanged = state == QStringLiteral("given_up")
                && !SyncUploadEngine::isLocalNewerThanSentPayload(5, 2, payload) };
        const Verdict inCpp { SyncRecordRules::waitsForUpload(syncState),
            SyncRecordRules::neverStored(desc, facts), SyncRecordRules::holdsChange(facts) };

        const QString c = desc.table;
        const ResultSet sql = drive(db()->rawQuery(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                                                       .arg(QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END")
                                                                .arg(SyncRecordRules::waitsForUploadSql(c)),
                                                           QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END")
                                                               .arg(SyncRecordRules::neverStoredSql(desc, c, true)),
                                                           QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END")
                                                               .arg(SyncRecordRules::holdsChangeSql(desc, c)),
                                                           c, QString::fromLatin1(desc.idField)),
            { QString(), id }));
        const Verdict inSql { sql.at(0, 0).integer() == 1, sql.at(0, 1).integer() == 1,
            sql.at(0, 2).integer() == 1 };
        EXPECT_EQ(inSql, inCpp) << "the SQL form and the C++ form disagree";

        // Removing a category drops it outright exactly when the server cannot hold it (a task is
        // always marked deleted and sent).
        if (!isCategory) {
            return inCpp;
        }
        const bool dropped = drive(SyncLocalRemoval::dropIfNeverSent(
            QStringLiteral("category"), QStringLiteral("Category"), QStringLiteral("categoryIndexId"), id));
        EXPECT_EQ(dropped, inCpp.neverStored);
        return inCpp;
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
