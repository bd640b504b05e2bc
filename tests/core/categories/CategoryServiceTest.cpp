#include "CategoryTestSupport.h"

#include "core/categories/CategoryOperations.h"
#include "core/categories/CategoryService.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/TagService.h"
#include "core/db/ChangeHub.h"

#include <QSignalSpy>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class CategoryServiceTest : public CategoryDbTest
{
protected:
    CategoryService &service = CategoryService::instance();

    static CategoryEntity category(
        const char *id, const char *parent = "", qint64 syncState = 100, qint64 trend = 0)
    {
        return CategoryEntity { .categoryIndexId = QString::fromLatin1(id),
            .parentIndexId = QString::fromLatin1(parent),
            .title = QString::fromLatin1(id),
            .trend = trend,
            .syncState = syncState,
            .version = 3 };
    }
};
} // namespace

// New categories get an id and colour when they have none, the signed-in user, "now" and an order
// key above every row of the table; only a caller-given id is queued for upload.
TEST_F(CategoryServiceTest, InsertStamps)
{
    setUser(7);
    putCategory(category("other", "", 100, 50000).copyWith({ .userId = 99 }));
    CategoryOperations &ops = globalProviderContainer().read(categoryOperationsProvider);

    drive(ops.add(CategoryEntity { .title = QStringLiteral("工作"), .userId = 42 }));
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 1);
    const QList<CategoryEntity> mine
        = drive(CategoryDao::instance().getCategoryList(CategoryQueryDTO { .userId = 7 }));
    ASSERT_EQ(mine.size(), 1);
    EXPECT_FALSE(mine[0].categoryIndexId.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ff[0-9a-f]{6}$")).match(mine[0].color).hasMatch());
    EXPECT_GE(mine[0].trend, 60000);
    EXPECT_LE(mine[0].trend, 69999);
    EXPECT_EQ(mine[0].syncTime, clock->nowMs());
    EXPECT_EQ(mine[0].syncState, 0);

    drive(ops.add(
        CategoryEntity { .categoryIndexId = QStringLiteral("given"), .color = QStringLiteral("ff000001") }));
    EXPECT_EQ(storedCategory(QStringLiteral("given"))->color, QStringLiteral("ff000001"));
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("category:given") });
}

// Edits keep a never-uploaded row at 0 and a deleted one deleted (a copy read before the deletion
// never brings the list back) and mark every other row changed; the version always rises.
// Expanding stamps the row the same way but queues nothing; pinning puts the row after the pinned
// ones and unpinning clears its key.
TEST_F(CategoryServiceTest, UpdateExpandAndPin)
{
    const std::pair<qint64, qint64> states[] = { { 0, 0 }, { 1, 1 }, { 100, 1 }, { -1, -1 }, { -2, -2 } };
    for (auto [from, to] : states) {
        const QString id = QStringLiteral("c%1").arg(from);
        const CategoryEntity row = putCategory(category("x", "", from).copyWith({ .categoryIndexId = id }));
        drive(service.update(row.copyWith({ .title = QStringLiteral("新") })));
        const CategoryEntity after = *storedCategory(id);
        EXPECT_EQ(
            std::tuple(after.syncState, after.version, after.title), std::tuple(to, 4, QStringLiteral("新")))
            << from;
    }
    intents.calls.clear();
    pushes = 0;
    const CategoryEntity row = *storedCategory(QStringLiteral("c100"));
    drive(service.changeExpanded(row, true, false));
    EXPECT_EQ(storedCategory(QStringLiteral("c100"))->expanded, 1);
    EXPECT_EQ(storedCategory(QStringLiteral("c100"))->version, 5);
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 0);

    drive(service.pinToTop(*storedCategory(QStringLiteral("c100")), true));
    const qint64 firstTop = storedCategory(QStringLiteral("c100"))->topTrend;
    EXPECT_GE(firstTop, 10000);
    EXPECT_LE(firstTop, 19999);
    drive(service.pinToTop(*storedCategory(QStringLiteral("c1")), true));
    EXPECT_GT(storedCategory(QStringLiteral("c1"))->topTrend, firstTop + 9999);
    drive(service.pinToTop(*storedCategory(QStringLiteral("c100")), false));
    EXPECT_EQ(std::pair(storedCategory(QStringLiteral("c100"))->top,
                  storedCategory(QStringLiteral("c100"))->topTrend),
        std::pair(qint64(0), qint64(0)));
    EXPECT_EQ(intents.calls, (QStringList { "category:c100", "category:c1", "category:c100" }));
}

// An editor left open on a tag or a list saves its copy after the record was deleted here, and
// after an upload's answer gave the record a newer revision: the record stays deleted (its
// deletion still goes up, with the edit on it), on the newer revision, its version past both. The
// user is told that it was deleted and nothing was saved; also when a download removed it.
TEST_F(CategoryServiceTest, EditorSavingAfterTheDeletionKeepsTagAndListDeleted)
{
    setUser(5);
    const Tag tagCopy = putTag(Tag { .tagIndexId = QStringLiteral("tag"),
        .title = QStringLiteral("出差"),
        .syncState = 100,
        .version = 3,
        .userId = 5,
        .serverRev = 7 });
    drive(TagDao::instance().update(tagCopy.copyWith({ .serverRev = 9 }), false));
    drive(TagService::instance().remove(tagCopy));
    toasts.clear();
    drive(TagService::instance().update(tagCopy.copyWith({ .title = QStringLiteral("出差改") })));
    const Tag tag = drive(TagDao::instance().getTagWithTagIndexId(QStringLiteral("tag"))).value();
    EXPECT_EQ(std::tuple(tag.syncState, tag.serverRev, tag.version, tag.title),
        std::tuple(-1, 9, 5, QStringLiteral("出差改")));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("该标签已删除，修改未保存") });

    const CategoryEntity listCopy = putCategory(category("list").copyWith({ .serverRev = 7 }));
    drive(CategoryDao::instance().update(listCopy.copyWith({ .serverRev = 9 }), false));
    drive(service.queryAndDeleteWithSubAndTodo(listCopy));
    const qint64 deletedAt = storedCategory(QStringLiteral("list"))->deleteTime;
    ASSERT_GT(deletedAt, 0);
    toasts.clear();
    drive(service.update(listCopy.copyWith({ .title = QStringLiteral("清单改") })));
    const CategoryEntity list = *storedCategory(QStringLiteral("list"));
    EXPECT_EQ(std::tuple(list.syncState, list.serverRev, list.version, list.title, list.deleteTime),
        std::tuple(-1, 9, 5, QStringLiteral("清单改"), deletedAt));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("该分类已删除，修改未保存") });

    // Removed by a download: nothing is written, and the user is told the same.
    drive(TagDao::instance().deleteFromIndexId(QStringLiteral("tag")));
    drive(CategoryDao::instance().deleteWithIndexId(QStringLiteral("list")));
    toasts.clear();
    drive(TagService::instance().update(tagCopy.copyWith({ .title = QStringLiteral("出差又改") })));
    drive(service.update(listCopy.copyWith({ .title = QStringLiteral("清单又改") })));
    EXPECT_FALSE(drive(TagDao::instance().getTagWithTagIndexId(QStringLiteral("tag"))).has_value());
    EXPECT_FALSE(storedCategory(QStringLiteral("list")).has_value());
    EXPECT_EQ(toastTexts(),
        (QStringList { QStringLiteral("该标签已删除，修改未保存"), QStringLiteral("该分类已删除，修改未保存") }));
}

// Deleting a sub-tree removes never-uploaded rows, marks the others deleted, trashes the tasks of
// each category children first, queues categories before tasks, resets the selections that
// pointed at a deleted category, and fires the stream once at the end.
TEST_F(CategoryServiceTest, DeleteSubTreeWithTasks)
{
    setUser(5);
    putCategory(category("root", "", 0));
    putCategory(category("child", "root", 100));
    putCategory(category("grand", "child", 1));
    putCategory(category("gone", "root", -1));
    putCategory(category("keep", "", 100));
    for (const auto &[id, list] : { std::pair("t1", "root"), std::pair("t2", "child"), std::pair("", "child"),
             std::pair("t3", "grand") }) {
        put(Todo { .todoIndexId = QString::fromLatin1(id),
            .categoryIndexId = QString::fromLatin1(list),
            .syncState = 100,
            .userId = 5,
            .ownerId = 5 });
    }
    globalProviderContainer().read(currentCategoryIndexIdProvider).setShowCategoryId(QStringLiteral("grand"));
    pendingCategory() = QStringLiteral("child");
    QSignalSpy stream(&ChangeHub::instance(), &ChangeHub::categoryChanged);

    drive(service.queryAndDeleteWithSubAndTodo(*storedCategory(QStringLiteral("root"))));

    EXPECT_FALSE(storedCategory(QStringLiteral("root")));
    for (const char *id : { "child", "grand" }) {
        const CategoryEntity row = *storedCategory(QString::fromLatin1(id));
        EXPECT_EQ(std::tuple(row.syncState, row.deleteTime, row.syncTime, row.version),
            std::tuple(qint64(-1), clock->nowMs(), clock->nowMs(), qint64(4)))
            << id;
    }
    EXPECT_EQ(storedCategory(QStringLiteral("gone"))->deleteTime, 0); // already deleted: left alone
    EXPECT_EQ(storedCategory(QStringLiteral("keep"))->syncState, 100);
    // The tasks of a sub-category are trashed (and queued) before its parent's; one without an id
    // cannot be, and says so.
    for (const char *id : { "t1", "t2", "t3" }) {
        EXPECT_EQ(stored(QString::fromLatin1(id)).syncState, -1) << id;
    }
    // The root left the device outright: its task left it for the inbox in its own trash write.
    EXPECT_EQ(stored(QStringLiteral("t1")).categoryIndexId, QString());
    EXPECT_EQ(stored(QStringLiteral("t1")).deleteTime, stored(QStringLiteral("t1")).syncTime);
    EXPECT_EQ(stored(QStringLiteral("t2")).categoryIndexId, QStringLiteral("child"));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().first, ToastType::error);
    EXPECT_TRUE(toasts.first().second.startsWith(QStringLiteral("ID为空，无法删除，请联系客服处理。")));
    EXPECT_EQ(
        intents.calls, (QStringList { "category:child", "category:grand", "todo:t3", "todo:t2", "todo:t1" }));
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(globalProviderContainer().read(currentCategoryIndexIdProvider).value(), QString());
    EXPECT_EQ(pendingCategory(), QString());
    // One event for the removed row, one at the end.
    QCoreApplication::processEvents();
    EXPECT_EQ(stream.count(), 2);

    // The inbox is never deleted, but the list is refreshed and an upload asked for.
    intents.calls.clear();
    put(Todo { .todoIndexId = QStringLiteral("t4"), .categoryIndexId = QStringLiteral("keep"), .userId = 5 });
    drive(service.deleteWithSubAndTodo(CategoryWithSub { .category = CategoryEntity {},
        .subList = { CategoryWithSub { .category = *storedCategory(QStringLiteral("keep")) } } }));
    EXPECT_EQ(storedCategory(QStringLiteral("keep"))->syncState, 100);
    EXPECT_EQ(stored(QStringLiteral("t4")).syncState, 0);
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 2);
}

// Out of the box, deleting a sub-tree trashes the real tasks of every category in it (sub-tasks
// with their parent) and nothing outside it; rows already in the trash stay as they were.
TEST_F(CategoryServiceTest, DeleteSubTreeTrashesStoredTasks)
{
    setUser(5);
    putCategory(category("root", "", 100));
    putCategory(category("child", "root", 100));
    putCategory(category("grand", "child", 100));
    putCategory(category("keep", "", 100));
    const auto task = [](const char *id, const char *categoryId, const char *parent = "",
                          qint64 syncState = 100, qint64 deleteTime = 0) {
        return put(Todo { .todoIndexId = QString::fromLatin1(id),
            .parentIndexId = QString::fromLatin1(parent),
            .categoryIndexId = QString::fromLatin1(categoryId),
            .title = QString::fromLatin1(id),
            .syncState = syncState,
            .userId = 5,
            .ownerId = 5,
            .deleteTime = deleteTime });
    };
    task("t1", "root");
    task("t2", "child");
    task("t2-sub", "child", "t2");
    task("t3", "grand");
    task("old", "grand", "", -1, 9);
    task("t4", "keep");

    drive(service.queryAndDeleteWithSubAndTodo(*storedCategory(QStringLiteral("root"))));

    for (const char *id : { "t1", "t2", "t2-sub", "t3" }) {
        const Todo row = stored(QString::fromLatin1(id));
        EXPECT_EQ(std::pair(row.syncState, row.deleteTime), std::pair(qint64(-1), clock->nowMs())) << id;
    }
    EXPECT_EQ(stored(QStringLiteral("old")).deleteTime, 9);
    EXPECT_EQ(std::pair(stored(QStringLiteral("t4")).syncState, stored(QStringLiteral("t4")).deleteTime),
        std::pair(qint64(100), qint64(0)));
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")), (QStringList { "t3", "t2", "t1" }));
    EXPECT_TRUE(toasts.isEmpty());
}

// Descendant test and root lookup walk up the parent links; a stored loop ends the walk.
TEST_F(CategoryServiceTest, AncestryWalksSurviveLoops)
{
    const CategoryEntity a = putCategory(category("a"));
    const CategoryEntity b = putCategory(category("b", "a"));
    const CategoryEntity c = putCategory(category("c", "b"));
    const CategoryEntity sibling = putCategory(category("s", ""));
    const CategoryEntity loop1 = putCategory(category("l1", "l2"));
    putCategory(category("l2", "l1"));

    struct Case
    {
        std::optional<CategoryEntity> first;
        CategoryEntity second;
        bool expected;
    } cases[] = {
        { a, a, true },
        { a, c, true },
        { b, c, true },
        { c, a, false },
        { a, sibling, false },
        { std::nullopt, a, false },
        { a, loop1, false },
        { loop1, loop1, true },
    };
    for (const Case &k : cases) {
        EXPECT_EQ(drive(service.isOriginal(k.first, k.second)), k.expected)
            << (k.first ? k.first->categoryIndexId.toStdString() : "none") << " "
            << k.second.categoryIndexId.toStdString();
    }
    EXPECT_EQ(drive(service.resolveRootIdOrEmpty(QStringLiteral("c"))), QStringLiteral("a"));
    EXPECT_EQ(drive(service.resolveRootIdOrEmpty(QStringLiteral("l1"))), QString());
    EXPECT_EQ(drive(service.resolveRootIdOrEmpty(QString())), QString());
}

// A root is shared when another signed-in account created it, or while it has active members.
TEST_F(CategoryServiceTest, SharedRoots)
{
    putCategory(category("own").copyWith({ .ownerId = 5 }));
    putCategory(category("ownShared").copyWith({ .ownerId = 5 }));
    putCategory(category("unstamped").copyWith({ .ownerId = -1 }));
    putCategory(category("theirs").copyWith({ .ownerId = 9 }));
    putCategory(category("left").copyWith({ .ownerId = 5 }));
    putMember(QStringLiteral("ownShared"), 9, 1, 1);
    putMember(QStringLiteral("left"), 9, 3, 1);

    struct Case
    {
        qint64 user;
        const char *root;
        bool shared;
    } cases[] = {
        { 5, "", false },
        { 5, "own", false },
        { 5, "ownShared", true },
        { 5, "unstamped", false },
        { 5, "theirs", true },
        { 5, "left", false },
        { 9, "own", true },
        { -1, "theirs", false },
        { -1, "ownShared", true },
        { 5, "missing", false },
    };
    for (const Case &c : cases) {
        setUser(c.user);
        EXPECT_EQ(drive(service.isSharedRoot(QString::fromLatin1(c.root))), c.shared)
            << c.user << " " << c.root;
    }
}

// In a category shared with the user, only an active member with the write right may change the
// categories; a membership that does not say so may not, and only the creator deletes the root.
TEST_F(CategoryServiceTest, RightsInSharedCategories)
{
    setUser(5);
    putCategory(category("shared").copyWith({ .ownerId = 9 }));
    putCategory(category("sub", "shared"));
    putCategory(category("mine").copyWith({ .ownerId = 5 }));

    struct Case
    {
        qint64 state, canWrite;
        bool mayWrite;
    } cases[] = { { 1, 1, true }, { 1, 0, false }, { 3, 1, false } };
    for (const Case &c : cases) {
        drive(CategoryMemberDao::instance().deleteAll());
        putMember(QStringLiteral("shared"), 5, c.state, c.canWrite);
        toasts.clear();
        intents.calls.clear();
        drive(service.insert(
            CategoryEntity { .categoryIndexId = QStringLiteral("new%1%2").arg(c.state).arg(c.canWrite),
                .parentIndexId = QStringLiteral("sub") }));
        drive(service.update(
            storedCategory(QStringLiteral("sub"))->copyWith({ .title = QStringLiteral("改") })));
        EXPECT_EQ(
            storedCategory(QStringLiteral("new%1%2").arg(c.state).arg(c.canWrite)).has_value(), c.mayWrite);
        EXPECT_EQ(storedCategory(QStringLiteral("sub"))->title == QStringLiteral("改"), c.mayWrite);
        EXPECT_EQ(toastTexts(), c.mayWrite ? QStringList {} : QStringList(2, CategoryService::refusalText()));
        drive(service.update(
            storedCategory(QStringLiteral("sub"))->copyWith({ .title = QStringLiteral("sub") })));
    }
    // A writer still may not delete the root someone else created; the owner's own roots are free.
    drive(CategoryMemberDao::instance().deleteAll());
    putMember(QStringLiteral("shared"), 5, 1, 1);
    toasts.clear();
    drive(service.queryAndDeleteWithSubAndTodo(*storedCategory(QStringLiteral("shared"))));
    EXPECT_EQ(storedCategory(QStringLiteral("shared"))->syncState, 100);
    EXPECT_EQ(toastTexts(), QStringList { CategoryService::refusalText() });
    drive(service.queryAndDeleteWithSubAndTodo(*storedCategory(QStringLiteral("sub"))));
    EXPECT_EQ(storedCategory(QStringLiteral("sub"))->syncState, -1);
    drive(service.queryAndDeleteWithSubAndTodo(*storedCategory(QStringLiteral("mine"))));
    EXPECT_EQ(storedCategory(QStringLiteral("mine"))->syncState, -1);
}
