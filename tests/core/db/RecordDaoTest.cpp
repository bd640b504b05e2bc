#include "DbTestSupport.h"
#include "common/TestEnvironment.h"

#include "core/base/FakeClock.h"
#include "core/base/ProviderContainer.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DataMigrationUtil.h"
#include "core/db/DbDependencies.h"
#include "core/db/SummaryDao.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TomatoDao.h"
#include "core/db/TrobDao.h"

using namespace tarnwick;
using namespace tarnwick::test;

using RecordDaos = DbTest;

namespace {
CategoryEntity category(const QString &id, const QString &parent, qint64 trend = 0)
{
    return { .categoryIndexId = id, .parentIndexId = parent, .title = id, .trend = trend, .userId = 7 };
}

QStringList titlesOf(const QList<CategoryWithSub> &nodes)
{
    QStringList out;
    for (const auto &n : nodes) {
        out << n.category.categoryIndexId + "(" + titlesOf(n.subList).join(",") + ")";
    }
    return out;
}
} // namespace

// The tree skips archived branches and ends where stored parent links loop; the root walk gives
// the root, or the empty text for loops, broken chains and chains longer than 31 ancestors.
TEST_F(RecordDaos, CategoryTreeAndRootWalkSurviveBadParentLinks)
{
    auto &dao = CategoryDao::instance();
    for (const auto &c : { category("r", "", 1), category("a", "r"), category("b", "a"), category("x", "y"),
             category("y", "x"), category("orphan", "missing") }) {
        drive(dao.insert(c, false));
    }
    drive(dao.insert(category("arch", "r").copyWith({ .archived = 1 }), false));
    drive(dao.insert(category("under", "arch"), false));
    drive(dao.insert(category("self", "self"), false));
    const CategoryQueryDTO roots { .userId = 7, .parentIndexIdList = { "" }, .archiveStateList = { 0 } };
    EXPECT_EQ(titlesOf(drive(dao.getCategoryWithSubList(roots))), (QStringList { "r(a(b()))" }));
    EXPECT_EQ(titlesOf(drive(
                  dao.getCategoryWithSubList(roots.copyWith({ .parentIndexIdList = QStringList { "x" } })))),
        (QStringList { "y(x())" }));
    EXPECT_EQ(titlesOf(drive(dao.getCategoryWithSubList(
                  roots.copyWith({ .parentIndexIdList = QStringList { "self" } })))),
        (QStringList { "self()" }));

    for (int i = 0; i < 32; ++i) {
        drive(dao.insert(
            category(QStringLiteral("d%1").arg(i + 1), i ? QStringLiteral("d%1").arg(i) : "d0"), false));
    }
    drive(dao.insert(category("d0", ""), false));
    const QList<std::pair<QString, QString>> walks { { "b", "r" }, { "r", "r" }, { "x", "" },
        { "orphan", "" }, { "", "" }, { "nothing", "" }, { "d31", "d0" }, { "d32", "" } };
    for (const auto &[from, root] : walks) {
        EXPECT_EQ(drive(dao.getRootCategoryIndexId(from)), root) << from.toStdString();
    }
    EXPECT_EQ(countLines("getRootCategoryIndexId 检测到循环引用"), 1);
    EXPECT_EQ(countLines("getRootCategoryIndexId 超过最大深度"), 1);
}

// Titles are unique across accounts and states; searches see live tags of every account, with
// LIKE wildcards, and exact titles for the list search.
TEST_F(RecordDaos, TagTitlesAndSearches)
{
    auto &dao = TagDao::instance();
    EXPECT_GT(drive(dao.insert({ .tagIndexId = "a", .title = "Work", .userId = 7 }, false)), 0);
    EXPECT_EQ(drive(dao.insert({ .tagIndexId = "b", .title = "Work", .userId = 9 }, false)), 0);
    drive(dao.insert({ .tagIndexId = "c", .title = "wOrkout", .syncState = -1, .userId = 9 }, false));
    drive(dao.insert({ .tagIndexId = "d", .title = "w_rk", .userId = 9 }, false));
    const auto titles = [](const QList<Tag> &tags) {
        QStringList out;
        for (const Tag &t : tags) {
            out << t.title;
        }
        out.sort();
        return out;
    };
    EXPECT_EQ(titles(drive(dao.queryTagListWithSearchText("or"))), (QStringList { "Work" }));
    EXPECT_EQ(titles(drive(dao.queryTagListWithSearchText("w_r"))), (QStringList { "Work", "w_rk" }));
    EXPECT_EQ(
        titles(drive(dao.queryTagListWithSearchTextList({ "work", "Work" }))), (QStringList { "Work" }));
    EXPECT_TRUE(drive(dao.queryTagListWithSearchTextList({})).isEmpty());
    EXPECT_EQ(TagDao::listStatement({ .userId = 7, .syncStateList = { 100 } }).first,
        QStringLiteral("SELECT * FROM Tag WHERE userId = ? AND syncState IN (?)"));
}

// Orphan links and marks: live ones of the account whose task row of that account is missing;
// a deleted task row still counts as present.
TEST_F(RecordDaos, OrphanLinksAndMarks)
{
    drive(CoreDataDao::instance().insertList({ { .todoIndexId = "kept", .syncState = -1, .userId = 7 },
        { .todoIndexId = "theirs", .userId = 8 } }));
    for (const auto &[id, todo, state] : QList<std::tuple<QString, QString, qint64>> {
             { "1", "kept", 0 }, { "2", "theirs", 0 }, { "3", "none", -1 }, { "4", "none", 100 } }) {
        drive(TodoTagDao::instance().insert(
            { .todoTagIndexId = id, .todoIndexId = todo, .syncState = state, .userId = 7 }));
        drive(TrobDao::instance().insert(
            { .trobIndexId = id, .todoIndexId = todo, .syncState = state, .userId = 7 }, false));
    }
    std::shared_ptr<Database> db = drive(DBHelper::getDB());
    std::function<QList<TodoTag>(SqlConnection &)> readLinks
        = [](SqlConnection &c) { return TodoTagDao::queryOrphanTodoTags(c, 7); };
    QStringList links;
    for (const auto &l : drive(db->run(std::move(readLinks)))) {
        links << l.todoTagIndexId;
    }
    links.sort();
    EXPECT_EQ(links, (QStringList { "2", "4" }));
    std::function<QList<Trob>(SqlConnection &)> readMarks
        = [](SqlConnection &c) { return TrobDao::queryOrphanTrobs(c, 7); };
    EXPECT_EQ(drive(db->run(std::move(readMarks))).size(), 2);
}

namespace {
QStringList keyTasks(const QList<TodoWithCategory> &rows)
{
    QStringList out;
    for (const auto &r : rows) {
        out << r.todo.todoIndexId + ":" + r.trob->trobIndexId;
    }
    return out;
}
} // namespace

// Key-task lists: the current day list holds today's marks (completed after open ones), the
// overdue list earlier periods' open tasks once per mark; a bad kind fails before any statement.
// Only the account's own marks on its own tasks count: a guest's, another account's, or a mark
// pointing at another account's task row is in no list.
TEST_F(RecordDaos, KeyTaskListsByPeriod)
{
    ScopedFakeClock clock(QDateTime(QDate(2025, 5, 15), QTime(10, 0)));
    const QString today = QStringLiteral("2025-05-15 00:00:00.000");
    const QString yesterday = QStringLiteral("2025-05-14 00:00:00.000");
    const QString lastWeek = QStringLiteral("2025-05-05 00:00:00.000");
    drive(CoreDataDao::instance().insertList({ { .todoIndexId = "open", .userId = 7 },
        { .todoIndexId = "done", .completeTime = 5, .complete = 1, .userId = 7 },
        { .todoIndexId = "old", .importantLevel = 2, .userId = 7 },
        { .todoIndexId = "dropped", .userId = 7, .deprecated = 1 },
        { .todoIndexId = "theirs", .completeTime = 5, .complete = 1, .userId = 8 } }));
    const QList<std::tuple<QString, QString, qint64, QString, qint64>> marks { { "m1", "open", 1, today, 7 },
        { "m2", "done", 1, today, 7 }, { "m3", "old", 1, yesterday, 7 }, { "m4", "old", 2, lastWeek, 7 },
        { "m5", "dropped", 1, yesterday, 7 },
        { "m6", "open", 6, QStringLiteral("1990-01-01 00:00:00.000"), 7 }, { "g1", "open", 1, today, -1 },
        { "g2", "old", 1, yesterday, -1 }, { "o1", "done", 1, today, 8 }, { "o2", "theirs", 1, today, 7 },
        { "o3", "theirs", 1, today, 8 } };
    for (const auto &[id, todo, kind, start, user] : marks) {
        drive(TrobDao::instance().insert(
            { .trobIndexId = id, .todoIndexId = todo, .trobType = kind, .startDate = start, .userId = user },
            false));
    }
    auto &dao = TrobDao::instance();
    EXPECT_EQ(keyTasks(drive(dao.getTodoInTrobOrdered(1, false, 7))), (QStringList { "open:m1", "done:m2" }));
    QStringList overdue = keyTasks(drive(dao.getTodoInTrobOrdered(0, true, 7)));
    overdue.sort();
    EXPECT_EQ(overdue, (QStringList { "old:m3", "old:m4" }));
    EXPECT_EQ(keyTasks(drive(dao.getTodoInTrobOrdered(6, false, 7))), (QStringList { "open:m6" }));
    EXPECT_EQ(keyTasks(drive(dao.getTodoInTrobOrdered(1, false, -1))), QStringList {});
    EXPECT_EQ(keyTasks(drive(dao.getTodoInTrobOrdered(1, false, 8))), (QStringList { "theirs:o3" }));
    EXPECT_THROW(drive(dao.getTodoInTrobOrdered(7, false, 7)), std::invalid_argument);
    EXPECT_EQ(keyTasks(drive(dao.getCompleteTrobCountWithDateList(0, 5, 7))), (QStringList { "done:m2" }));
    EXPECT_EQ(keyTasks(drive(dao.getCompleteTrobCountWithDateList(0, 5, 8))), (QStringList { "theirs:o3" }));
    EXPECT_TRUE(drive(dao.getCompleteTrobCountWithDateList(0, 4, 7)).isEmpty());
}

// The live key-task lists: the period list runs again on task, mark, category, tag and link
// changes and when the day turns (yesterday's day marks leave the day list at midnight); the
// completed list runs again on task and mark changes only.
TEST_F(RecordDaos, LiveKeyTaskListsFollowChangesAndTheDay)
{
    ScopedFakeClock clock(QDateTime(QDate(2025, 5, 15), QTime(23, 59)));
    ScopedProviderContainer container; // the day stream reads the fake clock and goes first
    drive(CoreDataDao::instance().insertList(
        { { .todoIndexId = "a", .completeTime = 5, .complete = 1, .userId = 7 } }));
    drive(TrobDao::instance().insert({ .trobIndexId = "m",
                                         .todoIndexId = "a",
                                         .trobType = 1,
                                         .startDate = "2025-05-15 00:00:00.000",
                                         .userId = 7 },
        false));
    QObject context;
    QList<QStringList> dayRuns;
    auto day = TrobDao::instance().watchTodoInTrobOrdered(1, false, 7);
    day->listen(&context, [&](const QList<TodoWithCategory> &rows) { dayRuns << keyTasks(rows); });
    int completedRuns = 0;
    auto completed = TrobDao::instance().watchCompleteTrobCountWithDateList(0, 5, 7);
    completed->listen(&context, [&](const QList<TodoWithCategory> &) { ++completedRuns; });
    ASSERT_TRUE(processEventsUntil([&] { return dayRuns.size() == 1 && completedRuns == 1; }));
    EXPECT_EQ(dayRuns.last(), QStringList { "a:m" });

    for (ChangeHub::Table table : { ChangeHub::Table::Todo, ChangeHub::Table::Trob,
             ChangeHub::Table::Category, ChangeHub::Table::Tag, ChangeHub::Table::TodoTag }) {
        ChangeHub::instance().notify(table);
    }
    ASSERT_TRUE(processEventsUntil([&] { return dayRuns.size() == 6 && completedRuns == 3; }));

    clock->advance(60 * 1000);
    ASSERT_TRUE(processEventsUntil([&] { return dayRuns.size() == 7; }));
    EXPECT_EQ(dayRuns.last(), QStringList {});
    QCoreApplication::processEvents();
    EXPECT_EQ(completedRuns, 3);
}

// The week summary lookup: live rows of the account with exactly these dates, latest change
// first.
TEST_F(RecordDaos, SummaryLookupByExactRange)
{
    auto &dao = SummaryDao::instance();
    drive(dao.insert(
        { .summaryIndexId = "old", .startDate = 10, .endDate = 20, .syncTime = 1, .userId = 7 }, false));
    drive(dao.insert(
        { .summaryIndexId = "new", .startDate = 10, .endDate = 20, .syncTime = 2, .userId = 7 }, false));
    drive(dao.insert({ .summaryIndexId = "gone",
                         .startDate = 10,
                         .endDate = 20,
                         .syncState = -1,
                         .syncTime = 3,
                         .userId = 7 },
        false));
    EXPECT_EQ(drive(dao.findByTypeAndDateRange(10, 20, 7))->summaryIndexId, QStringLiteral("new"));
    EXPECT_FALSE(drive(dao.findByTypeAndDateRange(11, 20, 7)));
    EXPECT_FALSE(drive(dao.findByTypeAndDateRange(10, 20, 8)));
}

// Memberships: upsert overwrites the pair's row, counts only active members, and the count of
// the empty id is 0.
TEST_F(RecordDaos, MembershipUpsertAndCounts)
{
    auto &dao = CategoryMemberDao::instance();
    drive(dao.upsert({ .categoryId = "c", .userId = 1, .state = 1, .canWrite = 0 }));
    drive(dao.upsert({ .categoryId = "c", .userId = 1, .state = 1, .canWrite = 1 }));
    drive(dao.upsert({ .categoryId = "c", .userId = 2, .state = 3 }));
    drive(dao.upsert({ .categoryId = "d", .userId = 2, .state = 3 }));
    EXPECT_EQ(drive(dao.queryOne("c", 1))->canWrite, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CategoryMember"), 3);
    EXPECT_EQ(drive(dao.queryActiveMemberCountByRootId()), (QHash<QString, qint64> { { "c", 1 } }));
    EXPECT_EQ(drive(dao.queryActiveMemberCountByRootIdOne("")), 0);
    EXPECT_EQ(drive(dao.update({ .categoryId = "z", .userId = 9 })), 0);
}

// Handing guest rows over moves only unowned rows of the seven tables, and nothing while
// signed out, and a live list of the user shows them at once; focus records go to the user only
// when no other owner is present.
TEST_F(RecordDaos, GuestDataHandOver)
{
    drive(CoreDataDao::instance().insertList(
        { { .todoIndexId = "mine", .userId = -1, .ownerId = -1 }, { .todoIndexId = "seven", .userId = 7 } }));
    drive(CategoryDao::instance().insert({ .categoryIndexId = "c", .userId = -1 }, false));
    drive(TomatoDao::instance().insertTomato({ .tomatoIndexId = "t", .userId = -1 }));
    rawConnection()->execute("INSERT INTO Template (templateIndexId) VALUES ('tpl')");
    EXPECT_FALSE(drive(DataMigrationUtil::migrateLocalDataToUser()));
    DbDependencies::isGuestMode = [] { return false; };
    DbDependencies::currentUserId = [] { return qint64(12); };
    // A list that already follows the signed-in user shows the rows handed over to them.
    auto live = CoreDataDao::instance().watchTodoWithCategoryList({ .userId = 12 });
    QObject context;
    qsizetype shown = -1;
    live->listen(&context, [&](const QList<TodoWithCategory> &rows) { shown = rows.size(); });
    ASSERT_TRUE(processEventsUntil([&] { return shown == 0; }));
    EXPECT_TRUE(drive(DataMigrationUtil::migrateLocalDataToUser()));
    EXPECT_TRUE(processEventsUntil([&] { return shown == 1; })) << "the list still shows " << shown << " rows";
    EXPECT_EQ(scalar("SELECT userId FROM Todo WHERE todoIndexId = 'mine'"), 12);
    EXPECT_EQ(scalar("SELECT ownerId FROM Todo WHERE todoIndexId = 'mine'"), -1);
    EXPECT_EQ(scalar("SELECT userId FROM Todo WHERE todoIndexId = 'seven'"), 7);
    EXPECT_EQ(scalar("SELECT userId FROM Category"), 12);
    EXPECT_EQ(scalar("SELECT userId FROM Template"), -1);
    EXPECT_EQ(countLines("迁移番茄钟数据：1 条记录"), 1);

    drive(TomatoDao::instance().insertTomato({ .tomatoIndexId = "u", .userId = -1 }));
    EXPECT_EQ(drive(TomatoDao::instance().repairLegacyUserIdIfSafe(5)), 0); // owner 12 is present
    EXPECT_EQ(drive(TomatoDao::instance().repairLegacyUserIdIfSafe(12)), 1);
}

// Writes notify only as asked: a list re-reads once per event, a link insert alone changes
// nothing, deleteAll notifies even on an empty table.
TEST_F(RecordDaos, LiveTaskListFollowsTheNotifyRules)
{
    auto &dao = CoreDataDao::instance();
    int lists = 0;
    qsizetype last = -1;
    auto live = dao.watchTodoWithCategoryList({ .userId = 7 });
    QObject context;
    live->listen(&context, [&](const QList<TodoWithCategory> &rows) {
        ++lists;
        last = rows.size();
    });
    ASSERT_TRUE(processEventsUntil([&] { return lists == 1; }));
    drive(dao.insert({ .todoIndexId = "quiet", .userId = 7 }, false));
    drive(TodoTagDao::instance().insert({ .todoTagIndexId = "l", .todoIndexId = "quiet" }));
    drive(dao.insert({ .todoIndexId = "loud", .userId = 7 }, true));
    ASSERT_TRUE(processEventsUntil([&] { return lists == 2; }));
    EXPECT_EQ(last, 2);
    for (int i = 0; i < 3; ++i) {
        TagDao::instance().refreshStream();
    }
    drive(dao.deleteAll());
    ASSERT_TRUE(processEventsUntil([&] { return lists == 6; }));
    EXPECT_EQ(last, 0);
    drive(dao.deleteAll());
    ASSERT_TRUE(processEventsUntil([&] { return lists == 7; }));
}
