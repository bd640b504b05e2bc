/*
 * Tests the task list queries at two levels: the SQL text and arguments built from a filter, which
 * need no database, and the rows that the plain and joined reads return for stored tasks. The
 * joined reads are followed down to category, tags, key-task mark and sub-task flag, and set
 * against the plain list where both should agree. Further tests make sure the sample tasks are
 * written only once. Ids are compared in order where order is the point and sorted first where it
 * isn't.
 */
#include "DbTestSupport.h"
#include "common/TestEnvironment.h"

#include "core/base/FakeClock.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/db/InitData.h"
#include "core/db/TagDao.h"
#include "core/db/TodoTagDao.h"
#include "core/db/TrobDao.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using K = CoreDataOrderType;

// Cuts out the text between " WHERE " and " ORDER BY ", 7 being the length of the first marker: "…
// WHERE userId = ? ORDER BY top DESC" gives "userId = ?". Both markers must be present, and the
// first occurrence of each is used.
QString whereOf(const QString &sql)
{
    const qsizetype at = sql.indexOf(" WHERE ");
    const qsizetype end = sql.indexOf(" ORDER BY ");
    return sql.mid(at + 7, end - at - 7);
}

// Everything after the first " ORDER BY ", whose length is 10, up to the end of the statement.
QString orderOf(const QString &sql)
{
    return sql.mid(sql.indexOf(" ORDER BY ") + 10);
}

// Builds a task of account 7 whose title is its id, then sets integer columns by name. Going
// through the field map makes that possible without a parameter for each column, but the keys must
// be the names fromJson reads. The given values win over the defaults, so { "userId", 8 } moves
// the task to another account.
Todo task(const QString &id, QMap<QString, qint64> ints = {})
{
    Todo t { .todoIndexId = id, .title = id, .userId = 7 };
    FieldMap row = t.toJson();
    for (auto it = ints.cbegin(); it != ints.cend(); ++it) {
        row.insert(it.key().toUtf8(), it.value());
    }
    return Todo::fromJson(row);
}

QStringList ids(const QList<Todo> &todos)
{
    QStringList out;
    for (const Todo &t : todos) {
        out << t.todoIndexId;
    }
    return out;
}
} // namespace

// The plain list statement: conditions in the fixed field order, one "?" per value, arguments in
// mark order, and the order text from the keys asked for.
TEST(TaskListStatement, ConditionsArgumentsAndOrderFollowTheFilter)
{
    struct Case
    {
        // A filter list left empty adds no condition. Nor does a list that rules nothing out, such
        // as hasDateList { 0, 1 }, and the plain statement passes over tagIndexIdList.
        CoreDataQueryDTO query;
        // One value gives "= ?" and several give "IN (?,?)", with repeats kept: typeList { 2, 2 }
        // binds 2 twice. With orSubWithDate, the parent condition and the date test share one pair
        // of brackets, so the OR can't reach past the account condition.
        QString where;
        // Must line up with the question marks one by one. The search text "a%" is escaped and
        // wrapped to "%a\%%", and bound twice, once for the title and once for the content.
        QList<FieldValue> args;
        // Pinned tasks come first and the id last, with the requested keys between them in a fixed
        // sequence, not in the order they were asked for. The last case asks for time first and
        // deleteTime third, yet deleteTime leads. Its sortAsc also turns trend from DESC to ASC.
        QString order;
    };
    const QList<Case> cases {
        { { .userId = 7 }, "userId = ?", { 7 }, "top DESC, id DESC" },
        { { .userId = 7,
              .typeList = { 1 },
              .syncStateList = { 0, 1, 100 },
              .completeStateList = { 0 },
              .orderTypeList = { K::importantLevel, K::input } },
            "userId = ? AND type = ? AND syncState IN (?,?,?) AND complete = ?", { 7, 1, 0, 1, 100, 0 },
            "top DESC, importantLevel DESC, trend DESC, id DESC" },
        { { .userId = 1, .parentIndexIdList = { "" }, .orSubWithDate = true },
            "userId = ? AND (parentIndexId = ? OR dateYear > 0)", { 1, "" }, "top DESC, id DESC" },
        { { .userId = 1, .parentIndexIdList = { "a", "b" }, .orSubWithDate = true },
            "userId = ? AND (parentIndexId IN (?,?) OR dateYear > 0)", { 1, "a", "b" }, "top DESC, id DESC" },
        { { .userId = 1, .hasDateList = { 1 }, .minDeleteTime = 5, .inverseParentIndexIdList = { "p" } },
            "userId = ? AND dateYear > ? AND deleteTime >= ? AND parentIndexId != ?", { 1, 0, 5, "p" },
            "top DESC, id DESC" },
        { { .userId = 1, .typeList = { 2, 2 }, .hasDateList = { 0, 1 }, .repeatModeList = { 2 } },
            "userId = ? AND type IN (?,?)", { 1, 2, 2 }, "top DESC, id DESC" },
        { { .userId = 1, .tagIndexIdList = { "x" }, .repeatModeList = { 1 } },
            "userId = ? AND repeatMode > ?", { 1, 0 }, "top DESC, id DESC" },
        { { .userId = 1,
              .orderTypeList = { K::time, K::sortAsc, K::deleteTime, K::input, K::complete },
              .searchText = "a%",
              .isSearch = true },
            "userId = ? AND (title LIKE ? ESCAPE '\\' OR (CASE WHEN type = 2 THEN content ELSE "
            "plain_text(content) END) LIKE ? ESCAPE '\\')",
            { 1, "%a\\%%", "%a\\%%" },
            "top DESC, deleteTime DESC, complete ASC, trend ASC, dateYear ASC, dateMonth ASC, dateDay ASC, "
            "timeHour "
            "ASC, timeMinute ASC, id DESC" },
    };
    for (const Case &c : cases) {
        const auto statement = CoreDataDao::listStatement(c.query);
        // The pair is optional and is dereferenced right below, so the test has to stop if there
        // is none.
        ASSERT_TRUE(statement);
        EXPECT_EQ(whereOf(statement->first), c.where);
        EXPECT_EQ(statement->second, c.args) << c.where.toStdString();
        EXPECT_EQ(orderOf(statement->first), c.order);
    }
    // A search without text gives no statement at all, instead of one whose pattern would match
    // every task.
    EXPECT_FALSE(CoreDataDao::listStatement({ .userId = 1, .isSearch = true }));
}

// The joined statement prefixes task columns, filters tags through the links and leaves out the
// plain-only filters.
TEST(TaskListStatement, JoinedFormPrefixesAndFiltersByTag)
{
    // Sets two filters that only the plain form knows, the excluded parent "z" and the repeat
    // mode. Neither may leave a trace in the text or the arguments. The empty parent id, by
    // contrast, is a value like any other and is bound.
    const auto statement = CoreDataDao::joinedListStatement({ .userId = 3,
        .parentIndexIdList = { "" },
        .categoryIndexIdList = { "c" },
        .tagIndexIdList = { "a", "b" },
        .completeStateList = { 0 },
        .inverseParentIndexIdList = { "z" },
        .repeatModeList = { 0 } });
    ASSERT_TRUE(statement);
    // A task with several links comes out of the join several times; GROUP BY brings it back to
    // one row.
    EXPECT_TRUE(statement->first.contains("WHERE t.userId = ? AND t.parentIndexId = ? AND t.categoryIndexId "
                                          "= ? AND tt.tagIndexId IN (?,?) AND t.complete = "
                                          "? GROUP BY t.todoIndexId ORDER BY top DESC, id DESC"))
        << statement->first.toStdString();
    // Six arguments for the six marks: account, parent, category, two tags and the completion
    // state.
    EXPECT_EQ(statement->second, (QList<FieldValue> { 3, "", "c", "a", "b", 0 }));
}

using TaskQueries = DbTest;

// Rows come back filtered and ordered as the statement says: pinned first, ties by higher id,
// search for the typed text literally (no wildcards) in either case of Latin letters, nothing for
// an empty search.
TEST_F(TaskQueries, PlainListFiltersAndOrdersRows)
{
    auto &dao = CoreDataDao::instance();
    // The tasks go in as a to f, so a later letter has a higher row id. "a" and "b" share a date,
    // but only "a" has its hour set; "d" is pinned, "e" belongs to account 8 and "f" has a delete
    // time.
    drive(dao.insertList(
        { task("a", { { "dateYear", 2025 }, { "dateMonth", 3 }, { "dateDay", 1 }, { "timeHour", 9 } }),
            task("b", { { "dateYear", 2025 }, { "dateMonth", 3 }, { "dateDay", 1 } }), task("c"),
            task("d", { { "top", 1 } }), task("e", { { "userId", 8 } }),
            task("f", { { "deleteTime", 100 } }) }));
    // "d" leads because it is pinned, the others follow by falling id, and "e" is out because of
    // its account.
    EXPECT_EQ(ids(drive(dao.queryCoreDataList({ .userId = 7 }))), (QStringList { "d", "f", "c", "b", "a" }));
    // By time the result is the same for other reasons: undated "f" and "c" sort before the year
    // 2025 and tie, so the higher id wins, and "b" precedes "a" because its hour is lower than 9.
    EXPECT_EQ(ids(drive(dao.queryCoreDataList({ .userId = 7, .orderTypeList = { K::time } }))),
        (QStringList { "d", "f", "c", "b", "a" }));
    EXPECT_EQ(
        ids(drive(dao.queryCoreDataList({ .userId = 7, .hasDateList = { 1 } }))), (QStringList { "b", "a" }));
    // The lower bound is inclusive and the other tasks have no delete time, so only "f" with 100
    // passes.
    EXPECT_EQ(ids(drive(dao.queryCoreDataList({ .userId = 7, .minDeleteTime = 1 }))), (QStringList { "f" }));
    EXPECT_EQ(ids(drive(dao.queryCoreDataList({ .userId = 7, .searchText = "A", .isSearch = true }))),
        (QStringList { "a" }));
    // Unescaped, "_" would stand for any one character and match all the titles.
    EXPECT_TRUE(drive(dao.queryCoreDataList({ .userId = 7, .searchText = "_", .isSearch = true })).isEmpty());
    EXPECT_TRUE(drive(dao.queryCoreDataList({ .userId = 7, .isSearch = true })).isEmpty());
}

// Search reads rich-text content as its words: the JSON around them ("insert", "bold", an image
// address) matches nothing, while a memo's plain content and literal "%", "_" and "\\" match as
// typed. Both the plain and the joined statement do so.
TEST_F(TaskQueries, SearchMatchesWhatTheContentReads)
{
    auto &dao = CoreDataDao::instance();
    // The content is set on the finished task, because task() takes integer columns only.
    const auto withContent = [](const QString &id, qint64 type, const QString &content) {
        Todo t = task(id, { { "type", type } });
        t.content = content;
        return t;
    };
    // Type 2 content is searched as it stands, other types through plain_text. "legacy" isn't JSON
    // and must still be found by its own words. The titles equal the ids and are searched too, so
    // the search texts below must not occur in "rich", "memo" or "legacy".
    drive(dao.insertList({
        withContent("rich", 3,
            R"([{"insert":"晨跑 "},{"attributes":{"bold":true},"insert":"5km"},)"
            R"({"insert":{"image":"https://img.example/a_b.png"}},{"insert":"\n"}])"),
        withContent("memo", 2, "折扣 50% off"),
        withContent("legacy", 1, "path C:\\tmp_x"),
    }));
    // "0% o" has to match across the sign inside "50% off". "_" finds only "legacy", although the
    // image address in "rich" contains one. A single blank is a real search text, found in all
    // three, and isn't trimmed away to an empty search.
    const struct
    {
        QString text;
        QStringList hits;
    } cases[] = {
        { "晨跑", { "rich" } },
        { "5km", { "rich" } },
        { "insert", {} },
        { "bold", {} },
        { "img.example", {} },
        { "50%", { "memo" } },
        { "0% o", { "memo" } },
        { "%", { "memo" } },
        { "_", { "legacy" } },
        { "\\tmp", { "legacy" } },
        { " ", { "rich", "memo", "legacy" } },
    };
    for (const auto &c : cases) {
        const CoreDataQueryDTO query { .userId = 7, .searchText = c.text, .isSearch = true };
        QStringList plain = ids(drive(dao.queryCoreDataList(query)));
        QStringList joined;
        for (const TodoWithCategory &row : drive(dao.queryTodoWithCategoryList(query))) {
            joined.append(row.todo.todoIndexId);
        }
        // Only the set of hits matters here, so both answers and the expected list are sorted.
        plain.sort();
        joined.sort();
        QStringList expected = c.hits;
        expected.sort();
        EXPECT_EQ(plain, expected) << c.text.toStdString();
        EXPECT_EQ(joined, expected) << c.text.toStdString();
    }
}

// The joined read: category and mark only when live, tags intact whatever their titles hold
// (commas included), a tag filter narrowing the tag list, and the live sub-task flag.
TEST_F(TaskQueries, JoinedListCarriesCategoryTagsMarkAndSubTaskFlag)
{
    auto &dao = CoreDataDao::instance();
    // "q" is of type 2 and will be held back by the type filter. "child" has state 100 and still
    // counts as live, while "gone" with -1 doesn't.
    drive(dao.insertList({ task("p"), task("q", { { "type", 2 } }), task("child", { { "syncState", 100 } }),
        task("gone", { { "syncState", -1 } }) }));
    // The stored task is read back and changed with copyWith, so the update writes its other
    // columns as they were.
    drive(dao.update(
        drive(dao.queryCoreDataWithIndexId("child"))->copyWith({ .parentIndexId = QStringLiteral("p") }),
        false));
    drive(CategoryDao::instance().insert({ .categoryIndexId = "cat", .title = "工作", .userId = 7 }, false));
    drive(dao.update(
        drive(dao.queryCoreDataWithIndexId("p"))->copyWith({ .categoryIndexId = QStringLiteral("cat") }),
        false));
    // A comma or a quotation mark inside a title would break tags apart if they were glued into
    // one text and split again without care.
    const QStringList titles { "a,b", "\"quoted\"", "普通" };
    for (int i = 0; i < titles.size(); ++i) {
        const QString id = QStringLiteral("tag%1").arg(i);
        drive(TagDao::instance().insert(
            { .tagIndexId = id, .title = titles[i], .color = "ff0000ff", .userId = 7 }, false));
        drive(TodoTagDao::instance().insert(
            { .todoTagIndexId = "l" + id, .todoIndexId = "p", .tagIndexId = id, .userId = 7 }));
    }
    drive(TrobDao::instance().insert({ .trobIndexId = "m", .todoIndexId = "p", .userId = 7 }, false));

    const QList<TodoWithCategory> rows
        = drive(dao.queryTodoWithCategoryList({ .userId = 7, .typeList = { 1 } }));
    // Looked up by id so that the checks don't rest on the order of the rows.
    QMap<QString, TodoWithCategory> byId;
    for (const auto &row : rows) {
        byId.insert(row.todo.todoIndexId, row);
    }
    ASSERT_TRUE(byId.contains("p"));
    const TodoWithCategory &p = byId["p"];
    // All three are optional and are dereferenced below, so the test stops here if one is absent.
    ASSERT_TRUE(p.category && p.tagList && p.trob);
    EXPECT_EQ(p.category->title, QStringLiteral("工作"));
    QStringList seen;
    for (const Tag &tag : *p.tagList) {
        seen << tag.title;
        EXPECT_EQ(tag.color, QStringLiteral("ff0000ff"));
    }
    seen.sort();
    QStringList expected = titles;
    expected.sort();
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(p.trob->trobIndexId, QStringLiteral("m"));
    // Comes from "child", whose parent was set above and whose state 100 is live.
    EXPECT_TRUE(p.hasLiveSubTodos);
    // The list read leaves the tag list unset for a task without tags; the single read further
    // down gives an empty list instead. Callers have to handle both.
    EXPECT_FALSE(byId["child"].tagList.has_value());
    EXPECT_FALSE(byId["child"].hasLiveSubTodos);

    const auto filtered = drive(dao.queryTodoWithCategoryList({ .userId = 7, .tagIndexIdList = { "tag0" } }));
    ASSERT_EQ(filtered.size(), 1);
    // "p" has three tags, but under a tag filter its list holds just the one that was asked for.
    ASSERT_EQ(filtered[0].tagList->size(), 1);
    EXPECT_EQ(filtered[0].tagList->first().title, QStringLiteral("a,b"));
    EXPECT_FALSE(filtered[0].hasLiveSubTodos); // no type 1 in the filter

    // Reading one task by id doesn't look at its sync state, so a deleted task still comes back.
    const auto one = drive(dao.queryTodoWithCategory("gone"));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->tagList && one->tagList->isEmpty());
    EXPECT_FALSE(drive(dao.queryTodoWithCategory("missing")));
}

// The sub-task flag reads the same with the id list (200 parents) and the whole-account scan
// (201 parents).
TEST_F(TaskQueries, SubTaskFlagAgreesAcrossBothLookups)
{
    // One size on each side of the point where the lookup changes its method, so both paths run on
    // the same data.
    for (int parents : { 200, 201 }) {
        SCOPED_TRACE(parents);
        auto db = this->db();
        std::function<QList<QString>(SqlConnection &)> job = [parents](SqlConnection &c) {
            // Both rounds use the same database, so the rows of the first have to go before the
            // second fills the table.
            c.execute("DELETE FROM Todo");
            QStringList ids;
            for (int i = 0; i < parents; ++i) {
                ids << QStringLiteral("p%1").arg(i);
                c.execute("INSERT INTO Todo (todoIndexId, userId) VALUES (?, 7)", { ids.last() });
            }
            // Three children, one reason to count and two not to: k1 is live under p3, k2 is
            // archived, and k3 belongs to account 8 while the lookup asks for account 7.
            c.execute("INSERT INTO Todo (todoIndexId, parentIndexId, userId) VALUES ('k1', 'p3', 7)");
            c.execute(
                "INSERT INTO Todo (todoIndexId, parentIndexId, userId, archived) VALUES ('k2', 'p4', 7, 1)");
            c.execute("INSERT INTO Todo (todoIndexId, parentIndexId, userId) VALUES ('k3', 'p5', 8)");
            const QSet<QString> hits = CoreDataDao::queryParentIdsWithChildren(c, ids, 7);
            // A set has no fixed order, but with a single expected id the list can be compared as
            // it is.
            return hits.values();
        };
        EXPECT_EQ(drive(db->run(std::move(job))), QList<QString> { "p3" });
    }
}

// The sample tasks: five rows in one batch with their fixed order values and importance.
TEST_F(TaskQueries, SampleTasksAreStoredOnce)
{
    drive(InitData::init());
    // The samples belong to account -1. Sorting by input puts the highest order value first, so
    // row 0 has 15 and row 4 has 11.
    const QList<Todo> rows
        = drive(CoreDataDao::instance().queryCoreDataList({ .userId = -1, .orderTypeList = { K::input } }));
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].trend, 15 - i);
        EXPECT_EQ(rows[i].importantLevel, (QList<qint64> { 2, 1, 0, 0, 0 })[i]);
        EXPECT_EQ(rows[i].isSample, 1);
        EXPECT_TRUE(rows[i].todoIndexId.startsWith("-1_"));
        // Only the fifth sample has content; the first four have a title alone.
        EXPECT_EQ(rows[i].content.isEmpty(), i < 4);
    }
}

// The samples are written once per database, not once per settings file: another start that
// lost the flag, two starts at once, or a database that kept only some of the samples (one was
// moved to an account by the sign-in hand-over) add no rows.
TEST_F(TaskQueries, SampleTasksAreNotWrittenTwice)
{
    // Both calls are made before either is driven to its end, so the two starts overlap as they
    // would with two running at once.
    QCoro::Task<void> first = InitData::init();
    QCoro::Task<void> second = InitData::init();
    drive(std::move(first));
    drive(std::move(second));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo"), 5);
    drive(InitData::init());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo"), 5);

    // The order values are 15 to 11, so this keeps exactly one sample, the third.
    drive(db()->execute("DELETE FROM Todo WHERE trend <> 13"));
    // The remaining sample now belongs to account 7, so a check that looked only at the guest's
    // tasks would find none and write all five again.
    drive(db()->execute("UPDATE Todo SET userId = 7"));
    drive(InitData::init());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo"), 1);

    // With no sample left in the table, the next start writes the full set anew, even though
    // earlier starts have already done so.
    drive(db()->execute("DELETE FROM Todo"));
    drive(InitData::init());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Todo WHERE isSample = 1"), 5);
}

// A tag reached twice (two live links to it, or one link seen through two live key-task marks)
// is listed once, in every joined read.
TEST_F(TaskQueries, RepeatedLinksGiveEachTagOnce)
{
    // Holds the time at 15 May 2025 until the test ends, so the reading of marks that start in
    // 1990 doesn't depend on the day the test is run.
    ScopedFakeClock clock(QDateTime(QDate(2025, 5, 15), QTime(10, 0)));
    drive(CoreDataDao::instance().insertList({ task("p") }));
    drive(TagDao::instance().insert({ .tagIndexId = "a", .title = "甲", .userId = 7 }, false));
    drive(TagDao::instance().insert({ .tagIndexId = "b", .title = "乙", .userId = 7 }, false));
    // Two links lead to tag "a" and one to "b". Together with the two marks below, a plain join
    // gives 3 × 2 = 6 rows for this one task, and the tag list must still come down to "a" and
    // "b".
    for (const auto &[link, tag] :
        QList<std::pair<QString, QString>> { { "l1", "a" }, { "l2", "a" }, { "l3", "b" } }) {
        drive(TodoTagDao::instance().insert(
            { .todoTagIndexId = link, .todoIndexId = "p", .tagIndexId = tag, .userId = 7 }));
    }
    for (const char *mark : { "m1", "m2" }) {
        drive(TrobDao::instance().insert({ .trobIndexId = mark,
                                             .todoIndexId = "p",
                                             .trobType = 6,
                                             .startDate = "1990-01-01 00:00:00.000",
                                             .userId = 7 },
            false));
    }
    // Sorts but doesn't remove repeats, so a tag listed twice shows up as an extra id. An unset
    // list is read as an empty one.
    const auto tagIds = [](const std::optional<QList<Tag>> &tags) {
        QStringList ids;
        for (const Tag &tag : tags.value_or(QList<Tag> {})) {
            ids << tag.tagIndexId;
        }
        ids.sort();
        return ids;
    };
    const QStringList expected { "a", "b" };
    const auto list = drive(CoreDataDao::instance().queryTodoWithCategoryList({ .userId = 7 }));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(tagIds(list.first().tagList), expected);
    EXPECT_EQ(tagIds(drive(CoreDataDao::instance().queryTodoWithCategory("p"))->tagList), expected);
    const auto board = drive(TrobDao::instance().getTodoInTrobOrdered(6, false, 7));
    ASSERT_EQ(board.size(), 2); // one entry per mark
    for (const auto &entry : board) {
        EXPECT_EQ(tagIds(entry.tagList), expected);
    }
}

// The joined list read row by row holds what the rows say: each task as the plain list reads it,
// in the same order; a live category, the live tags of live links once each and in link order
// (rows sharing a set of tags each get it right, a different order stays different); a live mark;
// deleted tasks, links, tags, categories and marks and another account's rows left out. The
// account index only spares the engine a sort: the statement yields the same values without it.
TEST_F(TaskQueries, JoinedListMatchesThePlainListAndTheRows)
{
    auto db = this->db();
    std::function<void(SqlConnection &)> fill = [](SqlConnection &c) {
        // "gone" and "theirs" have the highest order values, 6 and 7, so if either got through it
        // would stand at the head of the list.
        for (const auto &[id, trend, user, state] : QList<std::tuple<QString, qint64, qint64, qint64>> {
                 { "a", 5, 7, 0 }, { "b", 4, 7, 100 }, { "c", 3, 7, 1 }, { "d", 2, 7, 0 }, { "e", 1, 7, 0 },
                 { "gone", 6, 7, -1 }, { "theirs", 7, 8, 0 } }) {
            // "c" points to the deleted category cx and "d" to none, so both must come out without
            // a category; the others share c1.
            c.execute("INSERT INTO Todo (todoIndexId, title, categoryIndexId, trend, userId, syncState) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                { id, "标题 " + id, id == "c" ? "cx" : (id == "d" ? "" : "c1"), trend, user, state });
        }
        c.execute("INSERT INTO Category (categoryIndexId, title, userId, syncState) VALUES "
                  "('c1', '工作', 7, 0), ('cx', '旧', 7, -1)");
        c.execute("INSERT INTO Tag (tagIndexId, title, color, userId, syncState) VALUES "
                  "('t1', 'a,b', 'ff0000ff', 7, 0), ('t2', '\"乙\"', '', 7, 100), ('t3', '丙', '', 7, -1)");
        int link = 0;
        // Links are numbered l1 to l12 in this order. "a" and "b" share the same tags in the same
        // order, while "e" has them the other way round. "c" has t1 through two live links, a live
        // link to the deleted t3 and a deleted link to t2, so only one t1 may remain.
        for (const auto &[todo, tag, state] : QList<std::tuple<QString, QString, qint64>> { { "a", "t1", 0 },
                 { "a", "t2", 0 }, { "b", "t1", 0 }, { "b", "t2", 0 }, { "c", "t1", 0 }, { "c", "t1", 1 },
                 { "c", "t3", 0 }, { "c", "t2", -1 }, { "e", "t2", 0 }, { "e", "t1", 0 }, { "gone", "t1", 0 },
                 { "theirs", "t1", 0 } }) {
            c.execute("INSERT INTO TodoTag (todoTagIndexId, todoIndexId, tagIndexId, userId, syncState) "
                      "VALUES (?, ?, ?, 7, ?)",
                { QStringLiteral("l%1").arg(++link), todo, tag, state });
        }
        // "d" has a mark, but a deleted one, so it must read the same as a task without any.
        c.execute("INSERT INTO Trob (trobIndexId, todoIndexId, userId, syncState) VALUES "
                  "('m1', 'a', 7, 0), ('m2', 'd', 7, -1)");
    };
    drive(db->run(std::move(fill)));

    // No task sets an importance, so they all tie on the first key and the input order decides: a,
    // b, c, d, e.
    const CoreDataQueryDTO query { .userId = 7,
        .typeList = { 1 },
        .syncStateList = { 0, 1, 100 },
        .orderTypeList = { K::importantLevel, K::input } };
    const QList<TodoWithCategory> joined = drive(CoreDataDao::instance().queryTodoWithCategoryList(query));
    const QList<Todo> plain = drive(CoreDataDao::instance().queryCoreDataList(query));
    QStringList shown;
    for (qsizetype i = 0; i < joined.size(); ++i) {
        const TodoWithCategory &row = joined[i];
        // The bounds check comes first, so a joined list longer than the plain one fails the
        // expectation instead of reading past the end.
        EXPECT_TRUE(i < plain.size() && row.todo == plain[i]) << row.todo.todoIndexId.toStdString();
        QStringList tags;
        for (const Tag &tag : row.tagList.value_or(QList<Tag> {})) {
            tags << tag.tagIndexId + ':' + tag.title + ':' + tag.color;
        }
        // A dash stands for an absent category, tag list or mark, which keeps an unset tag list
        // apart from an empty one.
        shown << QStringList { row.todo.todoIndexId, row.category ? row.category->title : "-",
            row.tagList ? tags.join(' ') : "-", row.trob ? row.trob->trobIndexId : "-" }
                     .join('|');
    }
    // Each entry is id, category, tags and mark. In "t2:"乙":" the trailing colon is followed by an
    // empty color.
    EXPECT_EQ(shown,
        (QStringList { "a|工作|t1:a,b:ff0000ff t2:\"乙\":|m1", "b|工作|t1:a,b:ff0000ff t2:\"乙\":|-",
            "c|-|t1:a,b:ff0000ff|-", "d|-|-|-", "e|工作|t2:\"乙\": t1:a,b:ff0000ff|-" }));

    DBHelper::resetForTests();
    auto raw = rawConnection();
    const auto statement = CoreDataDao::joinedListStatement(query);
    // Reads each column of each row in the order given, so a difference in any value or in the
    // order shows up.
    const auto rowsOf = [&] {
        QStringList out;
        const ResultSet rows = raw->query(statement->first, statement->second);
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < rows.columnCount(); ++c) {
                values << rows.at(r, c).toDebugString();
            }
            out << values.join(',');
        }
        return out;
    };
    QStringList plan;
    // Uses the same text and arguments as the read itself, so the plan is the one for this very
    // statement.
    const ResultSet steps = raw->query("EXPLAIN QUERY PLAN " + statement->first, statement->second);
    for (int r = 0; r < steps.rowCount(); ++r) {
        plan << steps.value(r, "detail").text();
    }
    // The engine names this step in its plan when it has to sort for GROUP BY; without it, the
    // rows already arrive grouped through an index.
    EXPECT_FALSE(plan.join('\n').contains("TEMP B-TREE FOR GROUP BY")) << plan.join('\n').toStdString();
    // Has to be taken before the index is dropped, as it is what the second read is compared with.
    const QStringList withIndex = rowsOf();
    raw->execute("DROP INDEX idx_todo_user_index_id");
    // Same values in the same order without the index, so the results don't lean on the order in
    // which the index happens to deliver rows.
    EXPECT_EQ(rowsOf(), withIndex);
}
