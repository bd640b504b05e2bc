#include "../tasks/TaskTestSupport.h"

#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/categories/TagListStream.h"
#include "core/categories/TagOperations.h"
#include "core/categories/TagService.h"
#include "core/categories/TodoTagOperations.h"
#include "core/categories/TodoTagService.h"
#include "core/db/ChangeHub.h"
#include "core/tasks/CoreDataOperations.h"

#include <QSignalSpy>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class TagServiceTest : public TaskDbTest
{
protected:
    static std::optional<Tag> tagNamed(const QString &title)
    {
        const TagQueryDTO query { .userId = SpUtil::getInt(QStringLiteral("userId"), -1) };
        for (const Tag &tag : drive(TagDao::instance().getTagList(query))) {
            if (tag.title == title) {
                return tag;
            }
        }
        return std::nullopt;
    }
    static QStringList tagIdsOfLinks(const QList<TodoTag> &links, qint64 state)
    {
        QStringList ids;
        for (const TodoTag &link : links) {
            if (link.syncState == state) {
                ids.append(link.tagIndexId);
            }
        }
        return ids;
    }
    TagService &service = TagService::instance();
};
} // namespace

// A new tag gets a new id, the given colour (or a random one), an order key and the user.
TEST_F(TagServiceTest, InsertStampsAndQueues)
{
    setUser(12);
    const std::optional<Tag> first = drive(service.insert(Tag { .tagIndexId = QStringLiteral("mine"),
        .title = QStringLiteral("工作"),
        .color = QStringLiteral("ff112233") }));
    ASSERT_TRUE(first);
    EXPECT_NE(first->tagIndexId, QStringLiteral("mine"));
    EXPECT_EQ(first->color, QStringLiteral("ff112233"));
    EXPECT_GE(first->trend, 10000);
    EXPECT_LE(first->trend, 19999);
    EXPECT_EQ(
        std::tuple(first->userId, first->syncState, first->syncTime), std::tuple(12, 0, clock->nowMs()));
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("tag:") + first->tagIndexId });
    EXPECT_EQ(pushes, 1);

    const std::optional<Tag> second = drive(service.insert(Tag { .title = QStringLiteral("生活") }));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->color.size(), 8);
    EXPECT_GT(second->trend, first->trend + 9999);

    // A title held by a live tag stores nothing and queues nothing.
    intents.calls.clear();
    EXPECT_FALSE(drive(service.insert(Tag { .title = QStringLiteral("工作") })));
    EXPECT_TRUE(intents.calls.isEmpty());
}

// Edits keep a never-uploaded tag at 0 and mark an uploaded one changed; both raise the version.
TEST_F(TagServiceTest, UpdateStates)
{
    for (auto [from, to] : { std::pair<qint64, qint64> { 0, 0 }, { 100, 1 }, { 1, 1 } }) {
        const Tag tag = putTag(Tag { .tagIndexId = QStringLiteral("t%1").arg(from),
            .title = QStringLiteral("标签%1").arg(from),
            .syncState = from,
            .version = 3 });
        EXPECT_EQ(drive(service.update(tag.copyWith({ .title = QStringLiteral("新%1").arg(from) }))), 1);
        const Tag after = drive(TagDao::instance().getTagWithTagIndexId(tag.tagIndexId)).value();
        EXPECT_EQ(after.syncState, to);
        EXPECT_EQ(after.version, 4);
        EXPECT_EQ(after.title, QStringLiteral("新%1").arg(from));
    }
    // Another row's title fails with the store's error and queues nothing.
    intents.calls.clear();
    const Tag clash = putTag(Tag { .tagIndexId = QStringLiteral("c"), .title = QStringLiteral("撞") });
    EXPECT_ANY_THROW(drive(service.update(clash.copyWith({ .title = QStringLiteral("新0") }))));
    EXPECT_TRUE(intents.calls.isEmpty());
}

// Deleting a never-uploaded tag removes it with its new links; its uploaded links go to -1.
TEST_F(TagServiceTest, DeleteRemovesOrMarks)
{
    const Tag fresh = putTag(Tag { .tagIndexId = QStringLiteral("fresh"), .title = QStringLiteral("新") });
    putLink(TodoTag { .todoTagIndexId = QStringLiteral("l0"),
        .todoIndexId = QStringLiteral("a"),
        .tagIndexId = QStringLiteral("fresh") });
    putLink(TodoTag { .todoTagIndexId = QStringLiteral("l1"),
        .todoIndexId = QStringLiteral("b"),
        .tagIndexId = QStringLiteral("fresh"),
        .syncState = 100,
        .version = 2 });
    QSignalSpy linkEvents(&ChangeHub::instance(), &ChangeHub::todoTagChanged);
    drive(service.remove(fresh));
    EXPECT_FALSE(drive(TagDao::instance().getTagWithTagIndexId(QStringLiteral("fresh"))));
    EXPECT_TRUE(linksOf(QStringLiteral("a")).isEmpty());
    const QList<TodoTag> kept = linksOf(QStringLiteral("b"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(std::tuple(kept.first().syncState, kept.first().version), std::tuple(-1, 3));
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("tag:fresh") });

    const Tag uploaded = putTag(Tag {
        .tagIndexId = QStringLiteral("up"), .title = QStringLiteral("旧"), .syncState = 100, .version = 5 });
    drive(service.remove(uploaded));
    const Tag marked = drive(TagDao::instance().getTagWithTagIndexId(QStringLiteral("up"))).value();
    EXPECT_EQ(std::tuple(marked.syncState, marked.version), std::tuple(-1, 6));
    EXPECT_TRUE(processEventsUntil([&] { return linkEvents.size() >= 2; }));
}

// Creating a tag whose title is held only by a deleted tag awaiting upload brings that tag back,
// so a typed tag is never silently dropped.
TEST_F(TagServiceTest, DeletedTitleIsRevived)
{
    setUser(12);
    putTag(Tag { .tagIndexId = QStringLiteral("gone"),
        .title = QStringLiteral("旅行"),
        .color = QStringLiteral("ff000001"),
        .syncState = -1,
        .version = 4,
        .userId = 12 });
    const std::optional<Tag> back
        = drive(service.insert(Tag { .title = QStringLiteral("旅行"), .color = QStringLiteral("ff000002") }));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tagIndexId, QStringLiteral("gone"));
    const Tag row = drive(TagDao::instance().getTagWithTagIndexId(QStringLiteral("gone"))).value();
    EXPECT_EQ(std::tuple(row.syncState, row.version), std::tuple(1, 5));
    EXPECT_EQ(row.color, QStringLiteral("ff000002"));
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("tag:gone") });
}

// Every other deleted holder of a title gives it up to a typed tag, which is stored and linked:
// a confirmed deletion (of anyone) and a deletion the server never saw are removed, another
// account's deletion still waiting for upload is kept under a title of its own.
TEST_F(TagServiceTest, DeletedTitleOfAnotherHolderIsFreed)
{
    struct Case
    {
        const char *name;
        qint64 state;
        qint64 owner;
        qint64 serverRev;
        bool holderKept;
    };
    const Case cases[] = {
        { "mine, deletion confirmed", -2, 12, 3, false },
        { "another account's, deletion confirmed", -2, 9, 3, false },
        { "a guest's, never uploaded", -1, -1, 0, false },
        { "another account's, never uploaded", -1, 9, 0, false },
        { "another account's, awaiting upload", -1, 9, 3, true },
    };
    setUser(12);
    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("标签%1").arg(++n);
        const QString holderId = QStringLiteral("holder%1").arg(n);
        putTag(Tag { .tagIndexId = holderId,
            .title = title,
            .syncState = c.state,
            .userId = c.owner,
            .serverRev = c.serverRev });

        const QString todoId
            = drive(ops.insertWithTagStringList(Todo { .title = QStringLiteral("任务") }, { title }));
        const std::optional<Tag> created = tagNamed(title);
        ASSERT_TRUE(created);
        EXPECT_NE(created->tagIndexId, holderId);
        EXPECT_EQ(std::tuple(created->syncState, created->userId), std::tuple(0, 12));
        const QList<TodoTag> links = linksOf(todoId, 12);
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ(links.first().tagIndexId, created->tagIndexId);

        const std::optional<Tag> holder = drive(TagDao::instance().getTagWithTagIndexId(holderId));
        EXPECT_EQ(holder.has_value(), c.holderKept);
        if (holder) {
            EXPECT_EQ(std::tuple(holder->syncState, holder->userId), std::tuple(c.state, c.owner));
            EXPECT_NE(holder->title, title);
        }
    }
    // A live tag of another account still keeps its title: the typed title links to it.
    putTag(Tag { .tagIndexId = QStringLiteral("theirs"),
        .title = QStringLiteral("共享"),
        .syncState = 100,
        .userId = 9 });
    EXPECT_FALSE(drive(service.insert(Tag { .title = QStringLiteral("共享") })));
    EXPECT_EQ(drive(TagDao::instance().getTagWithTagIndexId(QStringLiteral("theirs")))->title,
        QStringLiteral("共享"));
}

// Replacing a task's tags removes and adds by difference and queues every link of the task.
TEST_F(TagServiceTest, ChangeTagsByDifference)
{
    setUser(12);
    const Tag a = putTag(Tag { .tagIndexId = QStringLiteral("A"), .title = QStringLiteral("甲") });
    const Tag b = putTag(Tag { .tagIndexId = QStringLiteral("B"), .title = QStringLiteral("乙") });
    const Tag c = putTag(Tag { .tagIndexId = QStringLiteral("C"), .title = QStringLiteral("丙") });
    putLink(TodoTag { .todoTagIndexId = QStringLiteral("la"),
        .todoIndexId = QStringLiteral("t"),
        .tagIndexId = QStringLiteral("A"),
        .syncState = 100,
        .userId = 12 });
    putLink(TodoTag { .todoTagIndexId = QStringLiteral("lb"),
        .todoIndexId = QStringLiteral("t"),
        .tagIndexId = QStringLiteral("B"),
        .userId = 12 });
    const TodoWithCategory item { .todo = Todo { .todoIndexId = QStringLiteral("t"), .userId = 12 } };
    TodoTagOperations &ops = globalProviderContainer().read(todoTagOperationsProvider);

    // Same tags in another order: nothing changes, nothing is queued.
    drive(ops.changeTags(item, { a, b }, { b, a }));
    EXPECT_EQ(linksOf(QStringLiteral("t"), 12).size(), 2);
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 0);

    // Drop A (uploaded: marked -1) and B (new: removed), add C.
    drive(ops.changeTags(item, { a, b }, { c }));
    const QList<TodoTag> links = linksOf(QStringLiteral("t"), 12);
    EXPECT_EQ(tagIdsOfLinks(links, -1), QStringList { QStringLiteral("A") });
    EXPECT_EQ(tagIdsOfLinks(links, 0), QStringList { QStringLiteral("C") });
    EXPECT_EQ(links.size(), 2);
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo_tag")).size(), 2);
    EXPECT_TRUE(intents.idsOf(QStringLiteral("todo_tag")).contains(QStringLiteral("la")));
    EXPECT_EQ(pushes, 1);

    // Re-adding A makes a second link row; the old one stays -1 and is queued again.
    intents.calls.clear();
    drive(ops.changeTags(item, { c }, { c, a }));
    EXPECT_EQ(tagIdsOfLinks(linksOf(QStringLiteral("t"), 12), 0),
        (QStringList { QStringLiteral("C"), QStringLiteral("A") }));
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo_tag")).size(), 3);
}

// Links are looked up by the signed-in user who made them, also on a task whose row belongs to
// another account (a guest's task, for one), so removing a tag really removes its link.
TEST_F(TagServiceTest, ChangeTagsFindsLinksOfTheSignedInUser)
{
    setUser(12);
    const Tag a = putTag(Tag { .tagIndexId = QStringLiteral("A"), .title = QStringLiteral("甲") });
    const Tag b = putTag(Tag { .tagIndexId = QStringLiteral("B"), .title = QStringLiteral("乙") });
    putLink(TodoTag { .todoTagIndexId = QStringLiteral("la"),
        .todoIndexId = QStringLiteral("t"),
        .tagIndexId = QStringLiteral("A"),
        .syncState = 100,
        .userId = 12 });
    const TodoWithCategory item { .todo = Todo { .todoIndexId = QStringLiteral("t"), .userId = -1 } };
    drive(TodoTagService::instance().changeTags(item, { a }, { b }));
    const QList<TodoTag> links = linksOf(QStringLiteral("t"), 12);
    EXPECT_EQ(tagIdsOfLinks(links, -1), QStringList { QStringLiteral("A") });
    EXPECT_EQ(tagIdsOfLinks(links, 0), QStringList { QStringLiteral("B") });
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo_tag")).size(), 2);
}

// The title searches ignore deleted tags; an empty list of titles matches nothing.
TEST_F(TagServiceTest, TitleSearches)
{
    putTag(Tag { .tagIndexId = QStringLiteral("1"), .title = QStringLiteral("读书"), .userId = 3 });
    putTag(Tag { .tagIndexId = QStringLiteral("2"), .title = QStringLiteral("读报"), .syncState = -1 });
    EXPECT_EQ(drive(service.queryTagListWithSearchText(QString())).size(), 1);
    EXPECT_EQ(drive(service.queryTagListWithSearchText(QStringLiteral("读"))).size(), 1);
    EXPECT_TRUE(drive(service.queryTagListWithSearchTextList({})).isEmpty());
    EXPECT_EQ(
        drive(service.queryTagListWithSearchTextList({ QStringLiteral("读书"), QStringLiteral("读报") }))
            .size(),
        1);
}

// The live tag list follows tag changes and starts afresh for another user, not for other edits.
TEST_F(TagServiceTest, LiveTagListFollowsTheUser)
{
    putTag(Tag { .tagIndexId = QStringLiteral("g"), .title = QStringLiteral("访客"), .userId = -1 });
    putTag(Tag { .tagIndexId = QStringLiteral("u"), .title = QStringLiteral("用户"), .userId = 12 });
    putTag(Tag {
        .tagIndexId = QStringLiteral("d"), .title = QStringLiteral("已删"), .syncState = -1, .userId = 12 });
    UserInfoNotifier &user = globalProviderContainer().read(userInfoProvider);
    drive(user.saveUserInfo(UserInfo {}));
    TagListStream &stream = globalProviderContainer().read(tagListStreamProvider);
    auto titles = [&] {
        QStringList out;
        for (const Tag &tag : stream.value().value_or(QList<Tag>())) {
            out.append(tag.title);
        }
        return out;
    };
    ASSERT_TRUE(processEventsUntil([&] { return stream.value().has_value(); }));
    EXPECT_EQ(titles(), QStringList { QStringLiteral("访客") });

    UserInfo signedIn;
    signedIn.userId = 12;
    signedIn.token = QStringLiteral("t");
    drive(user.saveUserInfo(signedIn));
    ASSERT_TRUE(processEventsUntil([&] { return titles() == QStringList { QStringLiteral("用户") }; }));
    EXPECT_EQ(stream.userId(), 12);

    drive(service.insert(Tag { .title = QStringLiteral("新增") }));
    ASSERT_TRUE(processEventsUntil([&] { return titles().size() == 2; }));

    signedIn.username = QStringLiteral("改名");
    user.set(signedIn);
    EXPECT_TRUE(stream.value().has_value());
    signedIn.userId = 13;
    user.set(signedIn);
    EXPECT_FALSE(stream.value().has_value());
    ASSERT_TRUE(processEventsUntil([&] { return stream.value().has_value(); }));
    EXPECT_TRUE(titles().isEmpty());
}

// The shown tag survives a restart of its holder.
TEST_F(TagServiceTest, ShownTagIsKept)
{
    globalProviderContainer().read(currentTagIndexIdProvider).setShowTagIndexId(QStringLiteral("tg1"));
    EXPECT_EQ(CurrentTagIndexIdNotifier().value(), QStringLiteral("tg1"));
}
