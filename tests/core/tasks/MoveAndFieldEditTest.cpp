#include "TaskTestSupport.h"

#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/ChangeHub.h"
#include "core/tasks/CoreDataOperations.h"

#include <QSignalSpy>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const QString kIntoShared = QStringLiteral("不支持从非共享清单移动到共享清单");
const QString kOutOfShared = QStringLiteral("不支持将共享清单内容移动到非共享清单或收集箱");
const QString kOtherShared = QStringLiteral("不支持在不同共享清单之间移动");

// Signed in as user 5. Personal roots p1 and p2 (with p2a below p2); shared roots sA (with sA1
// below) and sB, created by others, where user 5 is an active member allowed to write.
class MoveAndFieldEditTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        setUser(5);
        category("p1", "", 5);
        category("p2", "", 5);
        category("p2a", "p2", 5);
        category("sA", "", 7);
        category("sA1", "sA", 7);
        category("sB", "", 8);
        member("sA");
        member("sB");
    }
    static void category(const char *id, const char *parent, qint64 owner)
    {
        const CategoryEntity row { .categoryIndexId = QString::fromLatin1(id),
            .parentIndexId = QString::fromLatin1(parent),
            .title = QString::fromLatin1(id),
            .userId = 5,
            .ownerId = owner };
        drive(CategoryDao::instance().insert(row, false));
    }
    static void member(const char *root)
    {
        drive(CategoryMemberDao::instance().insert(
            CategoryMember { .categoryId = QString::fromLatin1(root), .userId = 5, .state = 1, .canWrite = 1 }));
    }
    // A row of user 5; `owner` 9 makes it one user 5 may not write (not shared with user 5).
    static Todo item(const char *id, const char *category, const char *parent = "", qint64 type = 1,
        qint64 owner = 5, qint64 userId = 5)
    {
        return put(Todo { .todoIndexId = QString::fromLatin1(id),
            .parentIndexId = QString::fromLatin1(parent),
            .categoryIndexId = QString::fromLatin1(category),
            .userId = userId,
            .ownerId = owner,
            .type = type });
    }
    static QString categoryOf(const char *id) { return stored(QString::fromLatin1(id)).categoryIndexId; }

    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    CoreDataService &service = CoreDataService::instance();
};

} // namespace

// Items move freely inside the personal places and the inbox, and inside one shared root; every
// move across a family border is refused with its reason and changes nothing.
TEST_F(MoveAndFieldEditTest, MovePolicyTable)
{
    struct Case
    {
        const char *from;
        const char *to;
        QString toast;
    };
    const QList<Case> cases {
        { "p1", "p2a", {} },
        { "p1", "", {} },
        { "", "p1", {} },
        { "p1", "p1", {} },
        { "gone", "p1", {} }, // a missing category is personal
        { "sA", "sA1", {} },
        { "sA1", "sA", {} },
        { "p1", "sA1", kIntoShared },
        { "", "sA", kIntoShared },
        { "sA1", "", kOutOfShared },
        { "sA1", "p2a", kOutOfShared },
        { "sA1", "sB", kOtherShared },
    };
    int n = 0;
    for (const Case &c : cases) {
        const QByteArray id = "t" + QByteArray::number(n++);
        toasts.clear();
        intents.calls.clear();
        drive(ops.changeCategory(item(id.constData(), c.from), QString::fromLatin1(c.to)));
        const QString expected = QString::fromLatin1(c.toast.isEmpty() ? c.to : c.from);
        EXPECT_EQ(categoryOf(id.constData()), expected) << c.from << " -> " << c.to;
        EXPECT_EQ(toastTexts(), c.toast.isEmpty() ? QStringList() : QStringList { c.toast })
            << c.from << " -> " << c.to;
        EXPECT_EQ(intents.calls.size(), c.toast.isEmpty() ? 1 : 0) << c.from << " -> " << c.to;
        if (!c.toast.isEmpty()) {
            EXPECT_EQ(toasts.first().first, ToastType::error);
        }
    }
}

// A moved task takes its sub-tasks along in one commit (done or trashed too), except rows the
// user may not write, which stay with their whole sub-tree, and rows of another account. Memos
// and notes filed under it stay in their list. One change event, one intent for the item, no
// toast.
TEST_F(MoveAndFieldEditTest, MoveCarriesTheTreeAndSkipsRefusedRows)
{
    // T and L2 are each other's parent, as damaged data may have it: the walk down ends there.
    const Todo top = item("T", "p1", "L2");
    item("L2", "p1", "T");
    item("S1", "p1", "T");
    item("M1", "p1", "T", 2);
    item("N1", "p1", "S1", 3);
    item("S2", "p1", "S1");
    put(Todo { .todoIndexId = QStringLiteral("done"),
        .parentIndexId = QStringLiteral("S1"),
        .categoryIndexId = QStringLiteral("p1"),
        .complete = 1,
        .syncState = -1,
        .userId = 5,
        .ownerId = 5,
        .deleteTime = 1000 });
    item("R", "p1", "T", 1, 9);
    item("R1", "p1", "R");
    item("O", "p1", "T", 1, 9, 9);

    QSignalSpy changes(&ChangeHub::instance(), &ChangeHub::coreDataChanged);
    drive(ops.changeCategory(top, QStringLiteral("p2")));
    QCoreApplication::processEvents();

    for (const char *moved : { "T", "S1", "S2", "done", "L2" }) {
        EXPECT_EQ(categoryOf(moved), QStringLiteral("p2")) << moved;
    }
    for (const char *kept : { "M1", "N1", "R", "R1", "O" }) {
        EXPECT_EQ(categoryOf(kept), QStringLiteral("p1")) << kept;
    }
    EXPECT_EQ(stored(QStringLiteral("done")).syncState, -1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("todo:T") });
    EXPECT_TRUE(toasts.isEmpty());
}

// A task turned into a memo or note leaves its parent and moves alone: its own sub-tasks keep
// their parent link and list. A memo keeps its parent; a shared item cannot leave its shared
// root.
TEST_F(MoveAndFieldEditTest, ChangeTypeFilesTheItemAndItsChildren)
{
    item("T", "p1");
    const Todo sub = item("X", "p1", "T");
    item("Y", "p1", "X");
    const Todo memo = item("W", "p1", "T", 2);
    const Todo shared = item("Z", "sA1");

    const CategoryEntity p2 { .categoryIndexId = QStringLiteral("p2") };
    EXPECT_EQ(drive(service.changeType(sub, p2, CoreDataType::memo)), 1);
    const Todo converted = stored(QStringLiteral("X"));
    EXPECT_EQ(converted.type, 2);
    EXPECT_EQ(converted.parentIndexId, QString());
    EXPECT_EQ(converted.categoryIndexId, QStringLiteral("p2"));
    EXPECT_EQ(stored(QStringLiteral("Y")).categoryIndexId, QStringLiteral("p1"));
    EXPECT_EQ(stored(QStringLiteral("Y")).parentIndexId, QStringLiteral("X"));
    EXPECT_EQ(stored(QStringLiteral("Y")).syncState, 0);

    const CategoryEntity p1 { .categoryIndexId = QStringLiteral("p1") };
    EXPECT_EQ(drive(service.changeType(memo, p1, CoreDataType::todo)), 1);
    EXPECT_EQ(stored(QStringLiteral("W")).type, 1);
    EXPECT_EQ(stored(QStringLiteral("W")).parentIndexId, QStringLiteral("T"));

    intents.calls.clear();
    EXPECT_EQ(drive(service.changeType(shared, std::nullopt, CoreDataType::note)), 0);
    EXPECT_EQ(stored(QStringLiteral("Z")).type, 1);
    EXPECT_EQ(toastTexts(), QStringList { kOutOfShared });
    EXPECT_TRUE(intents.calls.isEmpty());
}

// An edit of a row that does not exist writes nothing and queues nothing; an edit of a stored row
// queues it each time; the fold state is never queued and shows no toast.
TEST_F(MoveAndFieldEditTest, FieldEditsQueueOnlyRowsTheyChanged)
{
    const Todo missing { .todoIndexId = QStringLiteral("nope"), .userId = 5, .ownerId = 5 };
    EXPECT_EQ(drive(service.changeImportantLevel(missing, 2)), 0);
    EXPECT_EQ(drive(service.pinToTop(missing, true)), 0);
    EXPECT_EQ(drive(service.changeType(missing, std::nullopt, CoreDataType::memo)), 0);
    drive(ops.update(missing));
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("nope")));

    const Todo row = item("A", "p1");
    drive(ops.pinToTop(row, true));
    drive(ops.pinToTop(stored(QStringLiteral("A")), true));
    drive(ops.changeImportantLevel(stored(QStringLiteral("A")), 2));
    EXPECT_EQ(stored(QStringLiteral("A")).top, 1);
    EXPECT_EQ(stored(QStringLiteral("A")).importantLevel, 2);
    EXPECT_EQ(intents.calls.size(), 3);

    intents.calls.clear();
    const int pushesBefore = pushes;
    const Todo refused = item("B", "p1", "", 1, 9);
    // The flag lands on the stored row: a completion the caller shows but that is not stored
    // is not written with it.
    drive(ops.changeExpanded(refused.copyWith({ .title = QStringLiteral("shown"), .complete = 1 }), true));
    EXPECT_EQ(stored(QStringLiteral("B")).expanded, 1);
    EXPECT_EQ(stored(QStringLiteral("B")).complete, 0);
    EXPECT_NE(stored(QStringLiteral("B")).title, QStringLiteral("shown"));
    EXPECT_EQ(stored(QStringLiteral("B")).syncState, 1);
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, pushesBefore);
    EXPECT_TRUE(toasts.isEmpty());

    drive(ops.pinToTop(refused, true));
    EXPECT_EQ(stored(QStringLiteral("B")).top, 0);
    EXPECT_EQ(toastTexts(), QStringList { kNoRight });
}

// Only the signed-in creator of a stored item may assign it; each refusal is one warning.
TEST_F(MoveAndFieldEditTest, AssigningChecksTheCreator)
{
    const Todo own = item("A", "sA1");
    const Todo other = item("B", "sA1", "", 1, 7);
    struct Case
    {
        qint64 user;
        Todo record;
        QString toast;
    };
    const QList<Case> cases {
        { -1, own, QStringLiteral("未登录，无法指派") },
        { 5, Todo { .ownerId = 5 }, QStringLiteral("待办尚未创建，无法指派") },
        { 5, other, QStringLiteral("仅创建者可修改指派") },
        { 5, own, {} },
    };
    drive(SpUtil::putString(QStringLiteral("device_id"), QStringLiteral("dev-1")));
    for (const Case &c : cases) {
        setUser(c.user);
        toasts.clear();
        drive(service.updateTodoAssignedTo(42, c.record));
        EXPECT_EQ(toastTexts(), c.toast.isEmpty() ? QStringList() : QStringList { c.toast }) << c.toast.toStdString();
    }
    EXPECT_EQ(stored(QStringLiteral("A")).assignedToUserId, 42);
    EXPECT_EQ(stored(QStringLiteral("B")).assignedToUserId, 0);
    drive(SpUtil::remove(QStringLiteral("device_id")));
}

// The ancestor walk: the item itself and its ancestors count, siblings and children do not, and a
// loop of parent links ends with a warning.
TEST_F(MoveAndFieldEditTest, AncestorWalk)
{
    item("A", "p1");
    item("B", "p1", "A");
    item("C", "p1", "B");
    item("D", "p1", "A");
    item("L1", "p1", "L2");
    item("L2", "p1", "L1");
    struct Case
    {
        const char *ancestor;
        const char *task;
        bool expected;
    };
    const QList<Case> cases {
        { "", "C", false },
        { "C", "", false },
        { "C", "C", true },
        { "A", "C", true },
        { "B", "C", true },
        { "D", "C", false },
        { "C", "B", false },
        { "X", "L1", false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(drive(service.isAncestorOrSelf(QString::fromLatin1(c.ancestor), QString::fromLatin1(c.task))),
            c.expected)
            << c.ancestor << " / " << c.task;
    }
    EXPECT_EQ(warnings.filter(QStringLiteral("检测到待办层级循环: L1 -> L2")).size(), 1);
}

// Moving a list to a date warns of each row it had to leave alone and still queues every row.
TEST_F(MoveAndFieldEditTest, MovingAListToADateWarnsOfEachRefusedRow)
{
    QList<TodoWithCategory> rows;
    rows.append(TodoWithCategory { .todo = item("A", "p1") });
    rows.append(TodoWithCategory { .todo = item("B", "p1", "", 1, 9) });
    rows.append(TodoWithCategory { .todo = item("C", "p1", "", 1, 9) });
    drive(ops.moveListToDate(rows, QDate(2025, 4, 1)));
    EXPECT_EQ(stored(QStringLiteral("A")).dateDay, 1);
    EXPECT_EQ(stored(QStringLiteral("B")).dateYear, 0);
    EXPECT_EQ(stored(QStringLiteral("C")).dateYear, 0);
    EXPECT_EQ(toastTexts(), (QStringList { kNoRight, kNoRight }));
    EXPECT_EQ(intents.calls.size(), 3);
}
