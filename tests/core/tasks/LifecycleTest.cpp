#include "TaskTestSupport.h"

#include "core/db/CategoryDao.h"
#include "core/tasks/CoreDataOperations.h"

#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Signed in as user 7. A row made with `refused` belongs to user 5 and is assigned to user 6, so
// user 7 may not write it.
class LifecycleTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        setUser(7);
        ToastUtil::setLoadingSink([this](const std::optional<QString> &status) {
            loading.append(status.value_or(QStringLiteral("<dismissed>")));
        });
    }
    void TearDown() override
    {
        ToastUtil::setLoadingSink({});
        TaskDbTest::TearDown();
    }
    static Todo task(const char *id, const char *parent = "", Todo base = {})
    {
        base.todoIndexId = QString::fromLatin1(id);
        base.parentIndexId = QString::fromLatin1(parent);
        base.userId = 7;
        if (base.ownerId == -1) {
            base.ownerId = 7;
        }
        return put(base);
    }
    static Todo refused() { return Todo { .ownerId = 5, .assignedToUserId = 6 }; }
    static QList<TodoWithCategory> rows(const QList<Todo> &todos)
    {
        QList<TodoWithCategory> out;
        for (const Todo &t : todos) {
            out.append(TodoWithCategory { .todo = t });
        }
        return out;
    }
    static qint64 flag(const char *id, qint64 Todo::*field) { return stored(QString::fromLatin1(id)).*field; }

    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    CoreDataService &service = CoreDataService::instance();
    QStringList loading;
};

} // namespace

// Archiving takes the live task sub-tree along (completed ones too) and skips memos, archived
// rows and refused sub-trees quietly; unarchiving walks up the parents, not down.
TEST_F(LifecycleTest, ArchiveWalksDownAndUnarchiveWalksUp)
{
    const Todo root = task("root");
    task("child", "root");
    task("done", "root", Todo { .complete = 1 });
    task("memo", "root", Todo { .type = 2 });
    task("old", "root", Todo { .archived = 1, .archivedTime = 5 });
    task("theirs", "root", refused());
    task("belowTheirs", "theirs");
    task("grandchild", "child");

    drive(ops.archive(root, false, true));
    for (const char *id : { "root", "child", "done", "grandchild" }) {
        EXPECT_EQ(flag(id, &Todo::archived), 1) << id;
        EXPECT_EQ(flag(id, &Todo::archivedTime), clock->nowMs()) << id;
    }
    for (const char *id : { "memo", "theirs", "belowTheirs" }) {
        EXPECT_EQ(flag(id, &Todo::archived), 0) << id;
    }
    EXPECT_EQ(flag("old", &Todo::archivedTime), 5);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("todo:root") });

    drive(ops.archive(stored(QStringLiteral("grandchild")), false, false));
    for (const char *id : { "grandchild", "child", "root" }) {
        EXPECT_EQ(flag(id, &Todo::archived), 0) << id;
        EXPECT_EQ(flag(id, &Todo::archivedTime), 0) << id;
    }
    EXPECT_EQ(flag("done", &Todo::archived), 1);
}

// Archiving a whole series writes every unarchived member once and reports 1; a series id of
// none archives the task alone.
TEST_F(LifecycleTest, ArchiveWholeSeries)
{
    const Todo first = task("s1", "", Todo { .groupIndexId = QStringLiteral("S") });
    task("s2", "", Todo { .groupIndexId = QStringLiteral("S"), .complete = 1 });
    task("s3", "", Todo { .groupIndexId = QStringLiteral("S"), .archived = 1, .archivedTime = 5 });
    task("other", "", Todo { .groupIndexId = QStringLiteral("T") });
    EXPECT_EQ(drive(service.archive(first, true, true, true, true)), 1);
    EXPECT_EQ(flag("s1", &Todo::archived), 1);
    EXPECT_EQ(flag("s2", &Todo::archived), 1);
    EXPECT_EQ(flag("s3", &Todo::archivedTime), 5);
    EXPECT_EQ(flag("other", &Todo::archived), 0);
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")).size(), 2);

    const Todo alone = task("alone");
    drive(service.archive(alone, true, true, true, true));
    EXPECT_EQ(flag("alone", &Todo::archived), 1);
}

// A bulk archive of six rows with two the user may not write: four archived, a warning for each
// refused row, every row queued, the loading indicator up and down.
TEST_F(LifecycleTest, ArchiveAllSkipsRefusedRows)
{
    QList<Todo> list;
    for (const char *id : { "a", "b", "c", "d" }) {
        list.append(task(id));
    }
    list.append(task("x", "", refused()));
    list.append(task("y", "", refused()));
    drive(ops.archiveAll(rows(list), true, true));
    for (const char *id : { "a", "b", "c", "d" }) {
        EXPECT_EQ(flag(id, &Todo::archived), 1) << id;
    }
    EXPECT_EQ(flag("x", &Todo::archived), 0);
    EXPECT_EQ(toastTexts(), (QStringList { kAssigned, kAssigned }));
    EXPECT_EQ(toasts.first().first, ToastType::warning);
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")).size(), 6);
    EXPECT_EQ(loading, (QStringList { QStringLiteral("归档中..."), QStringLiteral("<dismissed>") }));
}

// Abandoning one occurrence detaches it and makes the next; "this and all following" keeps the
// rule and makes nothing; taking back walks up and keeps whatever rule the row has, so the
// series of a "this and all following" abandon comes back.
TEST_F(LifecycleTest, AbandonAndTakeBack)
{
    const Todo daily {
        .groupIndexId = QStringLiteral("D"), .dateYear = 2025, .dateMonth = 3, .dateDay = 7, .repeatMode = 1
    };
    const Todo once = task("once", "", daily);
    task("sub", "once");
    drive(ops.deprecate(TodoWithCategory { .todo = once }, true, true));
    EXPECT_EQ(flag("once", &Todo::deprecated), 1);
    EXPECT_EQ(flag("once", &Todo::repeatMode), 0);
    EXPECT_EQ(flag("sub", &Todo::deprecated), 1);
    QList<Todo> rows = series(QStringLiteral("D"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().dateDay, 8);
    EXPECT_EQ(rows.last().deprecated, 0);

    const Todo following = task("following", "", daily.copyWith({ .groupIndexId = QStringLiteral("F") }));
    drive(ops.deprecate(TodoWithCategory { .todo = following }, true, false));
    EXPECT_EQ(flag("following", &Todo::repeatMode), 1);
    EXPECT_EQ(series(QStringLiteral("F")).size(), 1);

    task("parent", "", Todo { .deprecated = 1, .deprecatedTime = 3 });
    const Todo child = task("child", "parent", Todo { .deprecated = 1, .deprecatedTime = 3 });
    drive(ops.deprecate(TodoWithCategory { .todo = stored(QStringLiteral("following")) }, false, true));
    EXPECT_EQ(flag("following", &Todo::deprecated), 0);
    EXPECT_EQ(flag("following", &Todo::repeatMode), 1);
    const qint64 versionBefore = flag("child", &Todo::version);
    drive(ops.deprecate(TodoWithCategory { .todo = child }, false, true));
    EXPECT_EQ(flag("child", &Todo::deprecated), 0);
    EXPECT_EQ(flag("child", &Todo::version), versionBefore + 1);
    EXPECT_EQ(flag("parent", &Todo::deprecated), 0);
    EXPECT_EQ(flag("parent", &Todo::deprecatedTime), 0);
}

// The trash takes the unarchived sub-items and keeps the tags, so a restore brings the task
// back whole; deleting for good removes the links and the deleted sub-tasks too.
TEST_F(LifecycleTest, TrashRestoreAndDeleteForGood)
{
    const Todo parent = task("parent");
    task("kid", "parent");
    task("note", "parent", Todo { .type = 3 });
    task("shelved", "parent", Todo { .archived = 1 });
    putTag(Tag { .tagIndexId = QStringLiteral("tag"), .title = QStringLiteral("工作"), .userId = 7 });
    putLink(TodoTag { .todoTagIndexId = QStringLiteral("link"),
        .todoIndexId = QStringLiteral("parent"),
        .tagIndexId = QStringLiteral("tag"),
        .syncState = 100,
        .userId = 7 });

    drive(ops.deleteTodo(parent));
    for (const char *id : { "parent", "kid", "note" }) {
        EXPECT_EQ(flag(id, &Todo::syncState), -1) << id;
        EXPECT_EQ(flag(id, &Todo::deleteTime), clock->nowMs()) << id;
    }
    EXPECT_EQ(flag("parent", &Todo::syncTime), flag("parent", &Todo::deleteTime));
    EXPECT_EQ(flag("shelved", &Todo::syncState), 0);
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("todo:parent") });

    EXPECT_EQ(drive(ops.restore(stored(QStringLiteral("parent")))), 1);
    EXPECT_EQ(flag("parent", &Todo::syncState), 1);
    EXPECT_EQ(flag("parent", &Todo::deleteTime), 0);
    EXPECT_EQ(flag("kid", &Todo::syncState), -1);
    const auto withTags = drive(CoreDataDao::instance().queryTodoWithCategory(QStringLiteral("parent")));
    ASSERT_TRUE(withTags && withTags->tagList);
    EXPECT_EQ(withTags->tagList->size(), 1);

    drive(ops.deleteTodo(stored(QStringLiteral("parent"))));
    QCoro::waitFor(
        CoreDataDao::instance().update(stored(QStringLiteral("kid")).copyWith({ .syncState = -2 }), false));
    drive(ops.forceDelete(stored(QStringLiteral("parent"))));
    for (const char *id : { "parent", "kid" }) {
        EXPECT_EQ(flag(id, &Todo::syncState), -1) << id;
        EXPECT_EQ(flag(id, &Todo::deleteTime), 1) << id;
    }
    EXPECT_EQ(linksOf(QStringLiteral("parent"), 7).first().syncState, -1);
}

// Sample tasks go to the trash without the gate, but a restore asks it; a record without an id
// cannot be deleted.
TEST_F(LifecycleTest, SamplesAndMissingIds)
{
    const Todo sample = task("sample", "", refused().copyWith({ .isSample = 1 }));
    drive(ops.deleteTodo(sample));
    EXPECT_EQ(flag("sample", &Todo::syncState), -1);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(drive(ops.restore(stored(QStringLiteral("sample")))), 0);
    EXPECT_EQ(flag("sample", &Todo::syncState), -1);
    EXPECT_EQ(toastTexts(), QStringList { kAssigned });

    toasts.clear();
    EXPECT_EQ(drive(service.deleteTodo(
                  Todo { .title = QStringLiteral("无名"), .userId = 7, .ownerId = 7 }, true, true, true)),
        0);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first().first, ToastType::error);
    EXPECT_TRUE(toasts.first().second.startsWith(QStringLiteral("ID为空，无法删除，请联系客服处理。{")));
}

// Restoring a sub-task restores its parent chain (loops end the walk) and queues its own id with
// at most 20 ancestors; a task whose category was deleted comes back to the inbox.
TEST_F(LifecycleTest, RestoreWalksUpAndLeavesDeletedCategories)
{
    QString parent;
    for (int i = 0; i < 25; ++i) {
        const QByteArray id = QByteArray("a") + QByteArray::number(i);
        task(id.constData(), parent.toLatin1().constData(), Todo { .syncState = -1, .deleteTime = 9 });
        parent = QString::fromLatin1(id);
    }
    drive(ops.restore(stored(parent)));
    EXPECT_EQ(flag("a0", &Todo::syncState), 1);
    EXPECT_EQ(intents.idsOf(QStringLiteral("todo")).size(), 21);

    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("gone"), .syncState = -1, .userId = 7, .deleteTime = 5 },
        false));
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("here"), .userId = 7 }, false));
    task("inGone", "", Todo { .categoryIndexId = QStringLiteral("gone"), .syncState = -1, .deleteTime = 9 });
    task("inHere", "", Todo { .categoryIndexId = QStringLiteral("here"), .syncState = -1, .deleteTime = 9 });
    task("inMissing", "",
        Todo { .categoryIndexId = QStringLiteral("never"), .syncState = -1, .deleteTime = 9 });
    task("loopA", "loopB", Todo { .syncState = -1, .deleteTime = 9 });
    task("loopB", "loopA", Todo { .syncState = -1, .deleteTime = 9 });
    QList<TodoWithCategory> trashed;
    for (const char *id : { "inGone", "inHere", "inMissing", "loopA" }) {
        trashed.append(TodoWithCategory { .todo = stored(QString::fromLatin1(id)) });
    }
    drive(ops.restoreAll(trashed));
    EXPECT_EQ(stored(QStringLiteral("inGone")).categoryIndexId, QString());
    EXPECT_EQ(stored(QStringLiteral("inMissing")).categoryIndexId, QString());
    EXPECT_EQ(stored(QStringLiteral("inHere")).categoryIndexId, QStringLiteral("here"));
    EXPECT_EQ(flag("loopB", &Todo::syncState), 1);
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已全部恢复") });
}

// The bulk trash and delete for good report success only when every row was done.
TEST_F(LifecycleTest, BulkFormsReportHonestly)
{
    const QList<Todo> mine { task("m1"), task("m2") };
    drive(ops.deleteAll(rows(mine), true));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已删除") });
    EXPECT_EQ(loading, (QStringList { QStringLiteral("删除中..."), QStringLiteral("<dismissed>") }));

    toasts.clear();
    const Todo theirs = task("t1", "", refused());
    drive(ops.deleteAll(rows({ stored(QStringLiteral("m1")), theirs }), true));
    EXPECT_EQ(toastTexts(), QStringList { kAssigned });
    EXPECT_EQ(flag("t1", &Todo::syncState), 0);

    toasts.clear();
    task("deadKid", "m1", Todo { .syncState = -2, .deleteTime = 9 });
    task("deadGrandKid", "deadKid", Todo { .syncState = -1, .deleteTime = 9 });
    drive(ops.forceDeleteAll(rows({ stored(QStringLiteral("m1")) }), true));
    for (const char *id : { "m1", "deadKid", "deadGrandKid" }) {
        EXPECT_EQ(flag(id, &Todo::deleteTime), 1) << id;
    }
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已永久删除") });
}

// Every bulk form warns of each row it had to leave alone, with that row's own reason, after the
// loading indicator is gone, and then shows no success toast; the rows it may write are done.
TEST_F(LifecycleTest, BulkFormsWarnOfEachRefusedRow)
{
    struct Case
    {
        const char *name;
        bool trashed;
        std::function<QCoro::Task<void>(QList<TodoWithCategory>)> run;
    };
    const QList<Case> cases {
        { "archiveAll", false, [this](QList<TodoWithCategory> r) { return ops.archiveAll(r, true, true); } },
        { "deleteAll", false, [this](QList<TodoWithCategory> r) { return ops.deleteAll(r, true); } },
        { "forceDeleteAll", true, [this](QList<TodoWithCategory> r) { return ops.forceDeleteAll(r, true); } },
        { "restoreAll", true, [this](QList<TodoWithCategory> r) { return ops.restoreAll(r); } },
    };
    const Todo unassigned { .ownerId = 5 };
    for (const Case &c : cases) {
        const QByteArray mineId = QByteArray(c.name) + "-mine";
        const Todo state = c.trashed ? Todo { .syncState = -1, .deleteTime = 9 } : Todo {};
        const auto inState = [&](const Todo &owner) {
            return owner.copyWith({ .syncState = state.syncState, .deleteTime = state.deleteTime });
        };
        QList<Todo> list { task(mineId.constData(), "", state) };
        int n = 0;
        for (const Todo &owner : { refused(), unassigned, refused() }) {
            const QByteArray id = QByteArray(c.name) + "-r" + QByteArray::number(++n);
            list.append(task(id.constData(), "", inState(owner)));
        }
        toasts.clear();
        loading.clear();
        drive(c.run(rows(list)));
        EXPECT_EQ(toastTexts(), (QStringList { kAssigned, kNoRight, kAssigned })) << c.name;
        for (const auto &[type, text] : toasts) {
            EXPECT_EQ(type, ToastType::warning) << c.name;
        }
        EXPECT_GT(flag(mineId.constData(), &Todo::version), list[0].version) << c.name;
        EXPECT_EQ(stored(list[1].todoIndexId), list[1]) << c.name;
        EXPECT_EQ(loading.size(), 2) << c.name;
    }
}

// Deleting a category's items trashes its live top-level items with their sub-items and leaves
// archived and abandoned ones; it notifies and queues nothing itself.
TEST_F(LifecycleTest, DeleteByCategory)
{
    const Todo inCat { .categoryIndexId = QStringLiteral("c") };
    task("open", "", inCat);
    task("done", "", inCat.copyWith({ .complete = 1 }));
    task("memo", "", inCat.copyWith({ .type = 2 }));
    task("shelved", "", inCat.copyWith({ .archived = 1 }));
    task("dropped", "", inCat.copyWith({ .deprecated = 1 }));
    task("kid", "open", Todo { .categoryIndexId = QStringLiteral("elsewhere") });
    task("outside");
    QStringList ids = drive(service.deleteByCategoryIndexId(QStringLiteral("c")));
    ids.sort();
    EXPECT_EQ(ids, (QStringList { QStringLiteral("done"), QStringLiteral("memo"), QStringLiteral("open") }));
    for (const char *id : { "open", "done", "memo", "kid" }) {
        EXPECT_EQ(flag(id, &Todo::syncState), -1) << id;
    }
    for (const char *id : { "shelved", "dropped", "outside" }) {
        EXPECT_EQ(flag(id, &Todo::syncState), 0) << id;
    }
    EXPECT_TRUE(intents.calls.isEmpty());
}
