/*
 * Drives the task operations that create rows, `add`, `insertWithTagStringList` and `duplicate`,
 * against a test database and then reads the result back through the DAOs. Each test first puts
 * rows, tags and links in place, runs one of these operations, and compares the stored rows with
 * what was given. It also looks at two records kept by the shared fixture: `intents`, which tells
 * what was queued for which id, and `pushes`, a running count. Both add up over a whole test, so
 * the expected numbers depend on the order of the calls before them.
 */
#include "TaskTestSupport.h"

#include "core/tasks/CoreDataOperations.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class CreateAndDuplicateTest : public TaskDbTest
{
protected:
    // Initialised while the fixture is constructed, so before SetUp() runs; gtest builds a new
    // fixture for each test.
    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);

    // Turns the links of a task into tag titles, so a test can compare tags without knowing
    // generated ids. A link whose tag is not found adds an empty title and so still makes the
    // comparison fail.
    static QStringList titlesOfLinks(const QString &todoIndexId, qint64 userId)
    {
        QStringList titles;
        for (const TodoTag &link : linksOf(todoIndexId, userId)) {
            titles.append(drive(TagDao::instance().getTagWithTagIndexId(link.tagIndexId)).value_or(Tag{}).title);
        }
        // Sorted by UTF-16 code unit, which makes the result independent of link order; expected
        // lists must follow it, e.g. 工 (5DE5), 新 (65B0), 旅 (65C5).
        titles.sort();
        return titles;
    }
    static QList<Todo> childrenOf(const QString &parent, qint64 userId)
    {
        const CoreDataQueryDTO query{.userId = userId, .parentIndexIdList = {parent}};
        return drive(CoreDataDao::instance().queryCoreDataList(query));
    }
};
} // namespace

// `add` stores the task with its repeat dates and queues it only when it came with an id.
TEST_F(CreateAndDuplicateTest, AddQueuesOnlyAGivenId)
{
    // The day after 2025-03-07 must come first in the date list; the comma at the end of the
    // prefix requires at least one more date after it.
    drive(ops.add(Todo{.todoIndexId = QStringLiteral("daily"), .dateYear = 2025, .dateMonth = 3, .dateDay = 7, .repeatMode = 1}));
    EXPECT_TRUE(stored(QStringLiteral("daily")).nextRepeatDates.startsWith(QStringLiteral("[\"2025-03-08\",")));
    EXPECT_EQ(intents.calls, QStringList{QStringLiteral("todo:daily")});

    // This row has neither an id nor a repeat rule, and its stale date list must be replaced by an
    // empty one rather than stored.
    drive(ops.add(Todo{.title = QStringLiteral("无编号"), .nextRepeatDates = QStringLiteral("[\"2020-01-01\"]")}));
    // No user is set in this test, so the rows are found under user -1.
    const CoreDataQueryDTO all{.userId = -1};
    const QList<Todo> rows = drive(CoreDataDao::instance().queryCoreDataList(all));
    ASSERT_EQ(rows.size(), 2);
    for (const Todo &row : rows) {
        if (row.title == QStringLiteral("无编号")) {
            EXPECT_FALSE(row.todoIndexId.isEmpty());
            EXPECT_EQ(row.nextRepeatDates, QStringLiteral("[]"));
        }
    }
    // Still the one entry from `daily`: the second add raised `pushes` to 2 but queued nothing.
    EXPECT_EQ(intents.calls.size(), 1);
    EXPECT_EQ(pushes, 2);
}

// Typed tag titles reuse live tags, create missing ones once, and link each to the new task.
TEST_F(CreateAndDuplicateTest, InsertWithTagTitles)
{
    setUser(12);
    putTag(Tag{.tagIndexId = QStringLiteral("work"), .title = QStringLiteral("工作"), .syncState = 100, .userId = 12});
    // The three cases for a typed title: `work` is live, `trip` is deleted, and "新" has no row yet
    // and is typed twice below.
    putTag(Tag{.tagIndexId = QStringLiteral("trip"), .title = QStringLiteral("旅行"), .syncState = -1, .userId = 12});

    const QString id = drive(ops.insertWithTagStringList(Todo{.todoIndexId = QStringLiteral("given"), .title = QStringLiteral("出差")},
                                                         {QStringLiteral("工作"), QStringLiteral("新"), QStringLiteral("新"),
                                                          QStringLiteral("旅行")}));
    // The id passed in is dropped for a new one, so callers must go on with the returned id.
    EXPECT_NE(id, QStringLiteral("given"));
    EXPECT_FALSE(exists(QStringLiteral("given")));
    EXPECT_EQ(stored(id).title, QStringLiteral("出差"));
    // The deleted "旅行" comes back instead of leaving the typed tag out.
    EXPECT_EQ(titlesOfLinks(id, 12), (QStringList{QStringLiteral("工作"), QStringLiteral("新"), QStringLiteral("旅行")}));
    const TagQueryDTO tagQuery{.userId = 12};
    EXPECT_EQ(drive(TagDao::instance().getTagList(tagQuery)).size(), 3);

    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")), QStringList{id});
    // Four titles were typed but three are distinct, hence three tags and three links; `trip` must
    // be queued because its row changed from deleted to live.
    EXPECT_EQ(intents.idsOf(QStringLiteral("tag")).size(), 3);
    EXPECT_TRUE(intents.idsOf(QStringLiteral("tag")).contains(QStringLiteral("trip")));
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo_tag")).size(), 3);
    EXPECT_EQ(pushes, 1);

    // No titles: no tags, no links.
    const QString plain = drive(ops.insertWithTagStringList(Todo{.title = QStringLiteral("无标签")}, {}));
    EXPECT_TRUE(linksOf(plain, 12).isEmpty());
}

// A copy is a fresh open task with the same content, its tags and its live task sub-tree.
TEST_F(CreateAndDuplicateTest, DuplicateCopiesTheTree)
{
    setUser(12);
    const Tag tag = putTag(Tag{.tagIndexId = QStringLiteral("tg"), .title = QStringLiteral("家"), .userId = 12});
    putList(QStringLiteral("cat"), 12);
    put(Todo{.todoIndexId = QStringLiteral("up"), .userId = 12});
    // Mixes values the copy must reset (completion, archive and abandon flags, series, number 4,
    // owner 7, version, server revision) with values it must keep (parent, date, importance, top,
    // assignee).
    const Todo source = put(Todo{.todoIndexId = QStringLiteral("src"),
                                 .parentIndexId = QStringLiteral("up"),
                                 .groupIndexId = QStringLiteral("series"),
                                 .categoryIndexId = QStringLiteral("cat"),
                                 .importantLevel = 2,
                                 .generateTime = 1,
                                 .completeTime = 5,
                                 .title = QStringLiteral("打扫"),
                                 .complete = 1,
                                 .dateYear = 2025, .dateMonth = 3, .dateDay = 7,
                                 .repeatMode = 1, .number = 4,
                                 .syncState = 100, .version = 9, .userId = 12, .ownerId = 7,
                                 .top = 1, .archived = 1, .deprecated = 1,
                                 .serverRev = 33, .assignedToUserId = 8});
    // Id, parent, title and user override whatever `extra` holds; the title equals the id, so a
    // copied row can be recognised although its id is new.
    auto child = [&](const char *id, const QString &parent, Todo extra = {}) {
        put(extra.copyWith({.todoIndexId = QString::fromLatin1(id), .parentIndexId = parent, .title = QString::fromLatin1(id),
                            .userId = 12}));
    };
    // `c1`, `c1a` and `c1a1` form a chain three levels deep that must be copied whole; `c1` is
    // completed and must come out open.
    child("c1", QStringLiteral("src"), Todo{.complete = 1});
    child("c1a", QStringLiteral("c1"));
    child("c1a1", QStringLiteral("c1a"));
    // From here on come rows that must stay behind: a memo, archived, abandoned and trashed tasks,
    // a task reachable only through the memo, and another user's row.
    child("memo", QStringLiteral("src"), Todo{.type = 2});
    child("archived", QStringLiteral("src"), Todo{.archived = 1});
    child("abandoned", QStringLiteral("src"), Todo{.deprecated = 1});
    child("trashed", QStringLiteral("src"), Todo{.syncState = -1});
    child("underMemo", QStringLiteral("memo"));
    put(Todo{.todoIndexId = QStringLiteral("other"), .parentIndexId = QStringLiteral("src"), .userId = 99});
    putLink(TodoTag{.todoTagIndexId = QStringLiteral("l"), .todoIndexId = QStringLiteral("c1"), .tagIndexId = QStringLiteral("tg"),
                    .userId = 12});

    // No link is stored for `src`, so the copy's tag can only come from this `tagList`, while the
    // tag of `c1` has to be read from its stored link.
    TodoWithCategory item{.todo = source, .tagList = QList<Tag>{tag}};
    const QString copyId = drive(ops.duplicate(item));
    const Todo copy = stored(copyId);
    EXPECT_EQ(copy.title, QStringLiteral("打扫"));
    EXPECT_EQ(std::tuple(copy.complete, copy.completeTime, copy.archived, copy.deprecated), std::tuple(0, 0, 0, 0));
    EXPECT_EQ(copy.parentIndexId, QStringLiteral("up"));
    EXPECT_EQ(copy.groupIndexId, copyId);
    EXPECT_EQ(copy.number, 1);
    EXPECT_EQ(copy.generateTime, clock->nowMs());
    EXPECT_TRUE(copy.nextRepeatDates.startsWith(QStringLiteral("[\"2025-03-08\",")));
    EXPECT_EQ(std::tuple(copy.userId, copy.ownerId, copy.syncState, copy.version, copy.serverRev), std::tuple(12, 12, 0, 0, 0));
    EXPECT_EQ(std::tuple(copy.top, copy.importantLevel, copy.assignedToUserId), std::tuple(1, 2, 8));
    EXPECT_EQ(titlesOfLinks(copyId, 12), QStringList{QStringLiteral("家")});

    const QList<Todo> level1 = childrenOf(copyId, 12);
    // Of the six rows directly under `src` only `c1` passes. ASSERT stops the test here, since
    // first() must not be called on an empty list.
    ASSERT_EQ(level1.size(), 1);
    EXPECT_EQ(level1.first().title, QStringLiteral("c1"));
    EXPECT_EQ(level1.first().complete, 0);
    EXPECT_EQ(titlesOfLinks(level1.first().todoIndexId, 12), QStringList{QStringLiteral("家")});
    const QList<Todo> level2 = childrenOf(level1.first().todoIndexId, 12);
    ASSERT_EQ(level2.size(), 1);
    ASSERT_EQ(childrenOf(level2.first().todoIndexId, 12).size(), 1);
    EXPECT_GT(level2.first().trend, 9999);

    // Only the copy and its own links are queued.
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")), QStringList{copyId});
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo_tag")).size(), 1);
    EXPECT_EQ(pushes, 1);
}

// A loop of parent ids in stored data ends the copy instead of running forever.
TEST_F(CreateAndDuplicateTest, DuplicateSurvivesAParentLoop)
{
    const Todo a = put(Todo{.todoIndexId = QStringLiteral("a"), .parentIndexId = QStringLiteral("b")});
    put(Todo{.todoIndexId = QStringLiteral("b"), .parentIndexId = QStringLiteral("a")});
    put(Todo{.todoIndexId = QStringLiteral("self"), .parentIndexId = QStringLiteral("self")});
    // Copying `a` takes `b` along as its child; the child of `b` is `a` again, which was already
    // copied, so the walk ends with one sub-task.
    const QString copyId = drive(ops.duplicate(TodoWithCategory{.todo = a}));
    const QList<Todo> copies = childrenOf(copyId, -1);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(childrenOf(copies.first().todoIndexId, -1).isEmpty());

    // A row that is its own parent is also its own child, and must not be copied a second time
    // beneath its copy.
    const QString selfCopy = drive(ops.duplicate(TodoWithCategory{.todo = stored(QStringLiteral("self"))}));
    EXPECT_TRUE(childrenOf(selfCopy, -1).isEmpty());
}
