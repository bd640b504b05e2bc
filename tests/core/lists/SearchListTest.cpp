/*
 * Covers the search from its query to the live result list. The first tests check the pure steps:
 * the list settings become a query, and a flat list of hits becomes groups by type. The fixture
 * test then runs the whole path on a real task database: the text set in the search provider
 * drives the stream, whose groups must match the stored rows and pick up a later insert.
 */
#include "ListRowsSupport.h"

#include "core/account/UserInfo.h"
#include "core/lists/SearchResultList.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"

#include "core/tasks/TaskTestSupport.h"

namespace tarnwick::test {
namespace {

// The order keys follow the task order and important-on-top; every other filter stays open.
TEST(SearchQuery, OrderKeysFollowTheListSettings)
{
    using K = CoreDataOrderType;
    // Only `time` yields the time key; manual and createTimeDesc both yield the input key.
    // Important-on-top appends importantLevel after that key, never before it.
    const struct
    {
        qint64 orderType;
        bool importantTop;
        QList<K> keys;
    } cases[] = {
        { qint64(TodoListSortMode::time), true, { K::time, K::importantLevel } },
        { qint64(TodoListSortMode::manual), true, { K::input, K::importantLevel } },
        { qint64(TodoListSortMode::createTimeDesc), false, { K::input } },
        { qint64(TodoListSortMode::time), false, { K::time } },
    };
    for (const auto &c : cases) {
        // The spaces around the text are deliberate: the query must carry the text untrimmed.
        const CoreDataQueryDTO q = SearchResultLists::searchQuery(
            5, QStringLiteral(" a "), TodoSetting { .orderType = c.orderType, .importantTop = c.importantTop });
        EXPECT_EQ(q.orderTypeList, c.keys) << c.orderType;
        EXPECT_EQ(q.searchText, QStringLiteral(" a "));
        EXPECT_TRUE(q.isSearch);
        // The deleted state -1 is not in this list, which keeps the trash out of the results.
        EXPECT_EQ(q.syncStateList, (QList<qint64> { 0, 1, 100 }));
        // An empty list means no restriction, so archived, completed and nested items can all be
        // found.
        EXPECT_TRUE(q.typeList.isEmpty() && q.parentIndexIdList.isEmpty() && q.archiveStateList.isEmpty()
            && q.completeStateList.isEmpty() && q.isSampleList.isEmpty());
    }
}

// Hits are grouped tasks, memos, notes whatever the order they came in; other types are dropped.
TEST(SearchQuery, GroupsByTypeInFixedOrder)
{
    const auto typed = [](const QString &id, qint64 type) { return row(id, Todo { .type = type }); };
    // The input starts with a note and splits the two notes, so the result shows both the fixed
    // group order and that rows keep their order within a group. Type 9 gets no group.
    const SearchResultList groups = SearchResultLists::_groupTasks(
        { typed("n1", 3), typed("m1", 2), typed("x", 9), typed("t1", 1), typed("n2", 3) });
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].type, CoreDataType::todo);
    EXPECT_EQ(titlesOf(groups[0].todos), (QStringList { "t1" }));
    EXPECT_EQ(groups[1].type, CoreDataType::memo);
    EXPECT_EQ(titlesOf(groups[2].todos), (QStringList { "n1", "n2" }));
    // With no row of a known type the result has no groups at all, not an empty one.
    EXPECT_TRUE(SearchResultLists::_groupTasks({ typed("x", 0) }).isEmpty());
    EXPECT_EQ(SearchResultLists::groupKey(CoreDataType::note), QStringLiteral("search_CoreDataType.note"));
}

// Needs the database fixture because the stream reads stored rows and reacts to writes.
class SearchListTest : public TaskDbTest
{
protected:
    ProviderContainer &c() { return m_container.container(); }
    // Sets the search text, runs the event loop until the stream holds a value, and returns one
    // "type: titles" line per group.
    QStringList hits(SearchResultListStream &stream, const QString &text)
    {
        c().read(searchTextProvider).setText(text);
        EXPECT_TRUE(processEventsUntil([&] { return stream.value().has_value(); }));
        QStringList out;
        for (const SearchResultGroup &g : stream.value().value_or(SearchResultList {})) {
            // Cuts the 13 characters of "CoreDataType." so that a line begins with "memo" or
            // "note".
            out.append(SearchResultLists::typeName(g.type).mid(13) + QStringLiteral(": ")
                + titlesOf(g.todos).join(u' '));
        }
        return out;
    }
};

// The live search finds archived, completed, abandoned and sub-items but never the trash, and
// follows later writes.
TEST_F(SearchListTest, FindsEveryLiveItemAndFollowsWrites)
{
    // Builds a row of user -1 whose title holds the common search word plus its own id, so a
    // search can hit all rows or just one. An unset syncState becomes 1, while an explicit -1
    // stays and marks a deleted row.
    const auto item = [](const QString &id, qint64 type, Todo t = {}) {
        t.todoIndexId = id;
        t.title = QStringLiteral("跑步 ") + id;
        t.type = type;
        t.userId = -1;
        t.syncState = t.syncState == 0 ? 1 : t.syncState;
        return t;
    };
    put(item("note", 3));
    put(item("memo", 2));
    put(item("archived", 1, Todo { .archived = 1 }));
    put(item("done", 1, Todo { .complete = 1 }));
    put(item("given", 1, Todo { .deprecated = 1 }));
    put(item("child", 1, Todo { .parentIndexId = QStringLiteral("done") }));
    put(item("trash", 1, Todo { .syncState = -1 }));
    // Matches the text but belongs to user 8, so it must not show up.
    Todo other = item("other", 1);
    other.userId = 8;
    put(other);

    SearchResultListStream &stream = c().read(searchResultListStreamProvider);
    // An empty text still gives a value, an empty list; hits() would otherwise fail while waiting
    // for one.
    EXPECT_EQ(hits(stream, QString()), QStringList {});
    QStringList found = hits(stream, QStringLiteral("跑步"));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[1], QStringLiteral("memo: 跑步 memo"));
    EXPECT_EQ(found[2], QStringLiteral("note: 跑步 note"));
    // Checked by containment, since the order among these tasks is not what this test is about.
    for (const char *id : { "archived", "done", "given", "child" }) {
        EXPECT_TRUE(found[0].contains(QLatin1String(id))) << id;
    }
    EXPECT_FALSE(found[0].contains(QLatin1String("trash")));
    EXPECT_FALSE(found[0].contains(QLatin1String("other")));
    EXPECT_EQ(hits(stream, QStringLiteral("memo")), (QStringList { "memo: 跑步 memo" }));

    // Goes back to the common word so that the coming insert matches the active search.
    hits(stream, QStringLiteral("跑步"));
    drive(CoreDataDao::instance().insert(item("late", 3), true));
    // Notes are the last group, so "late" raises its count from one to two without the text being
    // set again.
    EXPECT_TRUE(processEventsUntil([&] { return stream.value() && stream.value()->last().todos.size() == 2; }));
}

} // namespace
} // namespace tarnwick::test
