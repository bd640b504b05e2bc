/*
 * Checks what the record DAOs answer when rows are read by text id, singly or in bulk, deleted by
 * text id, picked for upload, listed for the template picker or watched live. Rows get in either
 * by raw SQL, which goes around the DAOs, or through a DAO's own insert. Most answers are then
 * reduced to their text ids, so tables with different record types can be compared in the same
 * way. Tests that count events or live runs let the event loop run before they judge the count.
 */
#include "DbTestSupport.h"
#include "common/TestEnvironment.h"

#include "core/db/CategoryDao.h"
#include "core/db/ChangeHub.h"
#include "core/db/CoreDataDao.h"
#include "core/db/CoreDataTemplateDao.h"
#include "core/db/SummaryDao.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"

#include <QCoreApplication>

#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

using RecordLookups = DbTest;

namespace {
// The member pointer says which field holds the text id, so one helper serves several record
// types. An absent record becomes an empty list, which lets single reads be joined and compared
// with list reads.
template <typename R> QStringList idsOf(const std::optional<R> &record, QString R::*field)
{
    return record ? QStringList { (*record).*field } : QStringList {};
}
// Keeps the order and any repeats of the records, so a test that doesn't care about order has to
// sort the result itself.
template <typename R> QStringList idsOf(const QList<R> &records, QString R::*field)
{
    QStringList ids;
    for (const R &record : records) {
        ids << record.*field;
    }
    return ids;
}
} // namespace

// Reading by text id finds the row whatever its account and sync state (a tombstone of another
// account included) and nothing for an unknown id; deleting by text id removes exactly that row,
// reports the count and tells no change stream.
TEST_F(RecordLookups, ByTextIdIgnoresAccountAndState)
{
    struct Case
    {
        // Table and column names are spliced into the SQL text, because a statement can bind
        // values to "?" but not identifiers.
        QString table;
        QString idColumn;
        // May join the answers of two reads, so the same row can turn up twice. The checks below
        // therefore look at each id instead of expecting a list of exactly one.
        std::function<QStringList(QString)> get;
        std::function<int(QString)> remove; // empty where the table has no delete by text id
    };
    const QList<Case> cases {
        { "Todo", "todoIndexId",
            [](QString id) {
                return idsOf(drive(CoreDataDao::instance().queryCoreDataWithIndexId(id)), &Todo::todoIndexId);
            },
            [](QString id) { return drive(CoreDataDao::instance().deleteFromIndexId(id)); } },
        { "Category", "categoryIndexId",
            [](QString id) {
                // With the single read and the list read joined, the "missing" check passes only
                // if both come back empty.
                return idsOf(drive(CategoryDao::instance().getCategoryWithIndexId(id)),
                           &CategoryEntity::categoryIndexId)
                    + idsOf(drive(CategoryDao::instance().getCategoryListWithIndexId(id)),
                        &CategoryEntity::categoryIndexId);
            },
            [](QString id) { return drive(CategoryDao::instance().deleteWithIndexId(id)); } },
        { "Tag", "tagIndexId",
            [](QString id) {
                return idsOf(drive(TagDao::instance().getTagWithTagIndexId(id)), &Tag::tagIndexId)
                    + idsOf(drive(TagDao::instance().getTagListWithTagIndexId(id)), &Tag::tagIndexId);
            },
            [](QString id) { return drive(TagDao::instance().deleteFromIndexId(id)); } },
        { "TodoTag", "todoTagIndexId",
            [](QString id) {
                return idsOf(drive(TodoTagDao::instance().getTodoTagListWithTodoTagIndexIdAnyState(id)),
                    &TodoTag::todoTagIndexId);
            },
            [](QString id) { return drive(TodoTagDao::instance().deleteFromTodoTagIndexId(id)); } },
        { "Trob", "trobIndexId",
            [](QString id) {
                return idsOf(drive(TrobDao::instance().getAllTrobWithIndexId(id)), &Trob::trobIndexId);
            },
            {} },
        { "Summary", "summaryIndexId",
            [](QString id) {
                return idsOf(
                    drive(SummaryDao::instance().getSummaryWithIndexId(id)), &Summary::summaryIndexId);
            },
            [](QString id) { return drive(SummaryDao::instance().deleteWithIndexId(id)); } },
        { "Tomato", "tomatoIndexId",
            [](QString id) {
                return idsOf(drive(TomatoDao::instance().getTomatoWithIndexId(id)), &Tomato::tomatoIndexId);
            },
            {} },
        { "Template", "templateIndexId",
            [](QString id) {
                return idsOf(drive(CoreDataTemplateDao::instance().getByIndexId(id)),
                    &CoreDataTemplate::templateIndexId);
            },
            [](QString id) { return drive(CoreDataTemplateDao::instance().deleteByIndexId(id)); } },
    };
    // The result is dropped; the call comes first so that the tables named in the raw inserts
    // exist by then.
    db();
    int events = 0;
    // Declared after the counter and so destroyed before it; the callback subscribed below writes
    // to that counter.
    QObject listener;
    // One counter listens to all eight tables of the cases, so an event from any of them would
    // show in the final check.
    ChangeHub::instance().subscribe(
        { ChangeHub::Table::Todo, ChangeHub::Table::Category, ChangeHub::Table::Tag,
            ChangeHub::Table::TodoTag, ChangeHub::Table::Trob, ChangeHub::Table::Summary,
            ChangeHub::Table::Tomato, ChangeHub::Table::Template },
        &listener, [&] { ++events; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // Only the id, account and state are given. "gone" belongs to account 9 with state -2 and
        // "kept" to account 7 with state 100, so a lookup that filtered on either column would
        // miss one of them.
        rawConnection()->execute(
            QStringLiteral("INSERT INTO %1 (%2, userId, syncState) VALUES ('gone', 9, -2), ('kept', 7, 100)")
                .arg(c.table, c.idColumn));
        const QStringList found = c.get(QStringLiteral("gone"));
        // Stops here on an empty answer, since the loop over it would otherwise check nothing and
        // pass.
        ASSERT_FALSE(found.isEmpty());
        for (const QString &id : found) {
            EXPECT_EQ(id, QStringLiteral("gone"));
        }
        EXPECT_TRUE(c.get(QStringLiteral("missing")).isEmpty());
        if (c.remove) {
            // The delete answers the number of rows removed: 1 for the first call, then 0 because
            // the row is no longer there.
            EXPECT_EQ(c.remove(QStringLiteral("gone")), 1);
            EXPECT_EQ(c.remove(QStringLiteral("gone")), 0);
            EXPECT_TRUE(c.get(QStringLiteral("gone")).isEmpty());
        }
        // "kept" was never asked to be deleted, so finding it shows that the delete was limited to
        // its own id.
        EXPECT_FALSE(c.get(QStringLiteral("kept")).isEmpty());
    }
    // A blank focus-record id is answered without a statement.
    int statements = 0;
    // Installed only now, so the statements of the loop above don't enter the count.
    SqlConnection::setStatementHook([&](const QString &) { ++statements; });
    EXPECT_FALSE(drive(TomatoDao::instance().getTomatoWithIndexId(QStringLiteral("   "))));
    EXPECT_EQ(statements, 0);
    // Gives any event still queued from the writes above its chance to arrive; without this, a
    // count of 0 could just mean that nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

// Reading many text ids at once finds what reading each one finds (another account's tombstone
// included, unknown ids left out, an id asked twice given once), however many ids are asked for.
TEST_F(RecordLookups, ManyTextIdsReadAsEachAlone)
{
    db();
    rawConnection()->execute(QStringLiteral("INSERT INTO Todo (todoIndexId, title, userId, syncState) VALUES "
                                            "('gone', '删', 9, -2), ('kept', '留', 7, 100), ('last', '尾', 7, 0)"));
    // Covers three situations at once: "gone" is asked twice, "missing" has no row, and "last" has
    // a row but isn't asked for. The sorted answer must be just "gone" and "kept".
    QStringList asked { QStringLiteral("gone"), QStringLiteral("missing"), QStringLiteral("kept"),
        QStringLiteral("gone") };
    QStringList found = idsOf(drive(CoreDataDao::instance().queryCoreDataWithIndexIds(asked)), &Todo::todoIndexId);
    // The order of a bulk answer isn't part of what is checked, so it is sorted before comparing.
    found.sort();
    EXPECT_EQ(found, (QStringList { "gone", "kept" }));
    for (const QString &id : asked) {
        const std::optional<Todo> one = drive(CoreDataDao::instance().queryCoreDataWithIndexId(id));
        EXPECT_EQ(one.has_value(), found.contains(id)) << id.toStdString();
    }
    // Asking for no ids must give no rows, not a failure or the whole table.
    EXPECT_TRUE(drive(CoreDataDao::instance().queryCoreDataWithIndexIds({})).isEmpty());

    // More ids than the engine takes arguments in one statement (32,766 here, 999 on older
    // engines), with rows at both ends of the list.
    asked = { QStringLiteral("kept") };
    // With one id before and one after, the list holds 1 + 33000 + 1 = 33002 ids, more than the
    // 32,766 arguments one statement takes. Both rows must be found however the list is split up.
    for (int i = 0; i < 33000; ++i) {
        asked << QStringLiteral("none%1").arg(i);
    }
    asked << QStringLiteral("last");
    found = idsOf(drive(CoreDataDao::instance().queryCoreDataWithIndexIds(asked)), &Todo::todoIndexId);
    found.sort();
    EXPECT_EQ(found, (QStringList { "kept", "last" }));
}

// Uploads pick only the signed-in account's summaries (0, 1, -1) and templates (0, -1, oldest
// first): a guest's or another account's rows never reach this account's server data.
TEST_F(RecordLookups, UploadSelectionsStayWithinTheAccount)
{
    // Each tuple is id, sync state and account, and the same six go into both tables, so the two
    // selections can be compared on equal data.
    for (const auto &[id, state, user] :
        QList<std::tuple<QString, qint64, qint64>> { { "new", 0, 7 }, { "changed", 1, 7 },
            { "deleted", -1, 7 }, { "synced", 100, 7 }, { "guest", 0, -1 }, { "other", 1, 8 } }) {
        drive(SummaryDao::instance().insert(
            { .summaryIndexId = id, .syncState = state, .userId = user }, false));
        drive(CoreDataTemplateDao::instance().insert(
            { .templateIndexId = id, .userId = user, .syncState = state }, false));
    }
    QStringList summaries = idsOf(drive(SummaryDao::instance().findNeedSync(7)), &Summary::summaryIndexId);
    // Sorted because only the choice of summaries is checked. The templates below are compared
    // unsorted, as their order counts: "new" was inserted before "deleted", and "changed" is
    // absent because state 1 isn't picked for templates.
    summaries.sort();
    EXPECT_EQ(summaries, (QStringList { "changed", "deleted", "new" }));
    EXPECT_EQ(
        idsOf(drive(CoreDataTemplateDao::instance().findNeedSync(7)), &CoreDataTemplate::templateIndexId),
        (QStringList { "new", "deleted" }));
    // Asked for account -1, the same selection gives the guest's row alone, so the account passed
    // in decides and guests aren't shut out as such.
    EXPECT_EQ(idsOf(drive(SummaryDao::instance().findNeedSync(-1)), &Summary::summaryIndexId),
        QStringList { "guest" });
}

// The template picker's list: the account's live templates of one kind, without deleted ones
// (by sync state or by delete time), highest order value first and newest row among equals.
TEST_F(RecordLookups, ActiveTemplatesOfAKind)
{
    // The rows below are filled in by position, so a change in the order of these members must be
    // made there too.
    struct Row
    {
        QString id;
        qint64 user;
        qint64 type;
        qint64 trend;
        qint64 syncState;
        qint64 deleteTime;
    };
    // Each row that must stay out has order value 9, the same as "top", and misses on the account,
    // the type, the sync state or the delete time. A filter that failed would thus put its row
    // near the front of the list.
    const QList<Row> rows { { "low", 7, 1, 1, 0, 0 }, { "tieOld", 7, 1, 5, 100, 0 },
        { "tieNew", 7, 1, 5, 1, 0 }, { "top", 7, 1, 9, 0, 0 }, { "trashedNew", 7, 1, 9, 0, 3 },
        { "trashedSynced", 7, 1, 9, 100, 3 }, { "deleted", 7, 1, 9, -1, 0 }, { "memo", 7, 2, 9, 0, 0 },
        { "theirs", 8, 1, 9, 0, 0 }, { "guest", -1, 1, 9, 0, 0 } };
    for (const Row &r : rows) {
        drive(CoreDataTemplateDao::instance().insert({ .templateIndexId = r.id,
                                                         .userId = r.user,
                                                         .type = r.type,
                                                         .trend = r.trend,
                                                         .syncState = r.syncState,
                                                         .deleteTime = r.deleteTime },
            false));
    }
    // Order values run 9, 5, 5, 1. "tieNew" comes before "tieOld" because it was inserted later,
    // not because of its sync state.
    EXPECT_EQ(idsOf(drive(CoreDataTemplateDao::instance().queryActiveByType(1, 7)),
                  &CoreDataTemplate::templateIndexId),
        (QStringList { "top", "tieNew", "tieOld", "low" }));
    EXPECT_EQ(idsOf(drive(CoreDataTemplateDao::instance().queryActiveByType(2, 7)),
                  &CoreDataTemplate::templateIndexId),
        QStringList { "memo" });
}

// The live week summary runs once on listening and once per summary event, and follows a new
// summary of the range; other tables' events leave it alone.
TEST_F(RecordLookups, LiveWeekSummaryFollowsSummaryChanges)
{
    auto live = SummaryDao::instance().watchSummaryByTypeAndDateRange(10, 20, 7);
    QObject context;
    QList<QString> runs;
    // Each run adds one entry, "none" for an absent summary, so the size counts the runs and the
    // last entry tells what the latest one found.
    live->listen(
        &context, [&](const std::optional<Summary> &s) { runs << (s ? s->summaryIndexId : "none"); });
    ASSERT_TRUE(processEventsUntil([&] { return runs.size() == 1; }));
    EXPECT_EQ(runs.last(), QStringLiteral("none"));
    // Matches the watched range 10 to 20 and account 7 exactly. It passes true where the other
    // tests here pass false, and the second run waited for next depends on this write being
    // announced.
    drive(SummaryDao::instance().insert(
        { .summaryIndexId = "week", .startDate = 10, .endDate = 20, .userId = 7 }, true));
    ASSERT_TRUE(processEventsUntil([&] { return runs.size() == 2; }));
    EXPECT_EQ(runs.last(), QStringLiteral("week"));
    // Sent ahead of the removal, so that a run caused by it would have time to appear before the
    // final count.
    ChangeHub::instance().notify(ChangeHub::Table::Todo);
    drive(SummaryDao::instance().remove({ .summaryIndexId = "week" }));
    ASSERT_TRUE(processEventsUntil([&] { return runs.size() == 3; }));
    EXPECT_EQ(runs.last(), QStringLiteral("none"));
    // One more turn of the event loop lets a late fourth run show itself before the count is taken
    // as final.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.size(), 3);
}
