#include "TaskTestSupport.h"

#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/tasks/CoreDataService.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class WritePermissionTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        // shared (root) > sub; loopA <-> loopB; members of the shared root: 7 editor, 8 reader,
        // 9 removed editor.
        putCategory(QStringLiteral("shared"), {});
        putCategory(QStringLiteral("sub"), QStringLiteral("shared"));
        putCategory(QStringLiteral("loopA"), QStringLiteral("loopB"));
        putCategory(QStringLiteral("loopB"), QStringLiteral("loopA"));
        putCategory(QStringLiteral("orphan"), QStringLiteral("missing"));
        putMember(7, 1, 1);
        putMember(8, 1, 0);
        putMember(9, 3, 1);
    }
    static void putCategory(const QString &id, const QString &parent)
    {
        drive(CategoryDao::instance().insert(
            CategoryEntity { .categoryIndexId = id, .parentIndexId = parent }, false));
    }
    static void putMember(qint64 userId, qint64 state, qint64 canWrite)
    {
        drive(CategoryMemberDao::instance().insert(CategoryMember { .categoryId = QStringLiteral("shared"),
            .userId = userId,
            .state = state,
            .canWrite = canWrite }));
    }
};
} // namespace

// Who may write a task, and which warning a refusal shows.
TEST_F(WritePermissionTest, AllowRefuseTable)
{
    struct Case
    {
        qint64 user, owner, taskUser, assignee;
        QString category;
        bool allowed;
        QString toast;
    } cases[] = {
        { -1, 5, 5, 0, {}, true, {} }, // signed out writes everything
        { 5, 5, 5, 6, {}, true, {} }, // the owner, even when assigned to another
        { 6, 5, 5, 6, QStringLiteral("sub"), true, {} }, // the assignee
        { 7, 5, 5, 6, QStringLiteral("sub"), false, kAssigned }, // an editor who is not the assignee
        { 7, 5, 5, 0, QStringLiteral("sub"), true, {} }, // an active editor of the shared root
        { 8, 5, 5, 0, QStringLiteral("sub"), false, kNoRight }, // a member without write right
        { 9, 5, 5, 0, QStringLiteral("shared"), false, kNoRight }, // a removed member
        { 10, 5, 5, 0, QStringLiteral("shared"), false, kNoRight }, // no membership
        { 7, 5, 5, 0, {}, false, kNoRight }, // another owner's task in the inbox
        { 7, 5, 5, 0, QStringLiteral("loopA"), false, kNoRight }, // a looping parent chain
        { 7, 5, 5, 0, QStringLiteral("orphan"), false, kNoRight }, // a broken parent chain
        { 12, -1, 12, 0, {}, true, {} }, // made before sign-in and handed to this account
        { 12, -1, 13, 0, {}, false, kNoRight }, // made before sign-in by another account's guest
    };
    for (const Case &c : cases) {
        setUser(c.user);
        toasts.clear();
        const Todo todo { .todoIndexId = QStringLiteral("t"),
            .categoryIndexId = c.category,
            .userId = c.taskUser,
            .ownerId = c.owner,
            .assignedToUserId = c.assignee };
        EXPECT_EQ(drive(CoreDataService::instance().canCurrentUserWriteTodo(todo)), c.allowed) << c.user;
        EXPECT_EQ(drive(CoreDataService::instance().ensureCanWriteTodoOrToast(todo)), c.allowed) << c.user;
        EXPECT_EQ(toastTexts(), c.toast.isEmpty() ? QStringList() : QStringList { c.toast }) << c.user;
        if (!toasts.isEmpty()) {
            EXPECT_EQ(toasts.first().first, ToastType::warning);
        }
    }
}

// A chain deeper than the root lookup follows is refused like a broken one.
TEST_F(WritePermissionTest, DeepCategoryChainIsRefused)
{
    QString parent = QStringLiteral("shared");
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("deep%1").arg(i);
        putCategory(id, parent);
        parent = id;
    }
    setUser(7);
    const Todo near { .categoryIndexId = QStringLiteral("deep3"), .ownerId = 5 };
    const Todo far { .categoryIndexId = QStringLiteral("deep39"), .ownerId = 5 };
    EXPECT_TRUE(drive(CoreDataService::instance().canCurrentUserWriteTodo(near)));
    EXPECT_FALSE(drive(CoreDataService::instance().canCurrentUserWriteTodo(far)));
}

// A refused edit writes nothing and queues nothing; a signed-out edit queues (the queue drops it).
TEST_F(WritePermissionTest, RefusedUpdateWritesNothing)
{
    const Todo row = put(Todo {
        .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("原"), .userId = 5, .ownerId = 5 });
    setUser(7);
    EXPECT_EQ(drive(CoreDataService::instance().update(row.copyWith({ .title = QStringLiteral("改") }))), 0);
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("原"));
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(toastTexts(), QStringList { kNoRight });

    setUser(5);
    EXPECT_EQ(drive(CoreDataService::instance().update(row.copyWith({ .title = QStringLiteral("改") }))), 1);
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("改"));
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("todo:t") });
    EXPECT_EQ(pushes, 1);
}

// Creating or copying into a category of a root shared by others needs the write right; the
// user's own places and the inbox are always open. A refusal writes nothing and says why.
TEST_F(WritePermissionTest, CreateAndDuplicateIntoCategory)
{
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("mine"), .ownerId = 12 }, false));
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("theirs"), .ownerId = 5 }, false));
    struct Case
    {
        qint64 user;
        QString category;
        bool allowed;
    } cases[] = {
        { -1, QStringLiteral("sub"), true }, // signed out
        { 7, QStringLiteral("sub"), true }, // an active editor
        { 8, QStringLiteral("sub"), false }, // a member without write right
        { 9, QStringLiteral("shared"), false }, // a removed member
        { 10, QStringLiteral("shared"), false }, // not a member of a root others share
        { 12, QStringLiteral("mine"), true }, // the user's own root
        { 12, QStringLiteral("theirs"), false }, // another account's root, no membership
        { 12, {}, true }, // the inbox
        { 12, QStringLiteral("orphan"), true }, // an unresolvable chain counts as personal
    };
    for (const Case &c : cases) {
        setUser(c.user);
        toasts.clear();
        const Todo todo { .categoryIndexId = c.category, .title = QStringLiteral("新") };
        const QString id = drive(CoreDataService::instance().insertWithTagStringList(todo, {}));
        EXPECT_EQ(!id.isEmpty(), c.allowed) << c.user << c.category.toStdString();
        EXPECT_EQ(toastTexts(), c.allowed ? QStringList() : QStringList { kNoRight }) << c.user;

        const Todo source
            = put(todo.copyWith({ .todoIndexId = QStringLiteral("src%1").arg(c.user) + c.category }));
        const QString copy
            = drive(CoreDataService::instance().duplicateTodo(TodoWithCategory { .todo = source }));
        EXPECT_EQ(!copy.isEmpty(), c.allowed) << c.user << c.category.toStdString();
    }
}

// Saving a task whose row is gone stores nothing and queues nothing to upload.
TEST_F(WritePermissionTest, UpdateOfMissingRowQueuesNothing)
{
    EXPECT_EQ(drive(CoreDataService::instance().update(Todo { .todoIndexId = QStringLiteral("gone") })), 0);
    EXPECT_FALSE(exists(QStringLiteral("gone")));
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 0);
}
