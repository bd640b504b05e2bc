#include "core/tasks/TaskTestSupport.h"

#include "core/conflicts/TodoHistoryRestore.h"
#include "core/db/CategoryDao.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class TodoHistoryRestoreTest : public TaskDbTest
{
protected:
    static bool restore(
        const QJsonObject &snapshot, qint64 version = 3, const QString &id = QStringLiteral("t"))
    {
        return drive(TodoHistoryRestore::restoreToSnapshot(id, snapshot, version));
    }
    static void putCategory(const QString &id)
    {
        drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = id }, false));
    }
};

QJsonObject snapshotOf(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Only the restorable fields are read from a version, each where it holds a usable value; the
// rest of the item stays as it is.
TEST(TodoHistoryRestoreApply, ReadsUsableValuesOfTheRestorableFields)
{
    const Todo current { .todoIndexId = QStringLiteral("t"),
        .importantLevel = 1,
        .title = QStringLiteral("现在"),
        .complete = 1,
        .type = 2,
        .archivedTime = 99,
        .assignedToUserId = 4 };
    const struct
    {
        const char *snapshot;
        Todo expected;
    } rows[] = {
        { R"({"title": "旧"})", current.copyWith({ .title = QStringLiteral("旧") }) },
        { R"({"title": null, "importantLevel": "2"})", current.copyWith({ .importantLevel = 2 }) },
        { R"({"title": 5, "importantLevel": "x"})", current.copyWith({ .title = QStringLiteral("5") }) },
        { R"({"importantLevel": 1.9, "timeHour": true})", current },
        { R"({"importantLevel": 0, "archived": 1, "complete": 0, "type": 1, "archivedTime": 5})",
            current.copyWith({ .importantLevel = 0, .archived = 1 }) },
        { R"({"subImages": ["a"], "categoryIndexId": "c", "assignedToUserId": 0})",
            current.copyWith({ .categoryIndexId = QStringLiteral("c"),
                .subImages = QStringLiteral(R"(["a"])"),
                .assignedToUserId = 0 }) },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(
            TodoHistoryRestore::applyTodoHistorySnapshot(current, snapshotOf(row.snapshot)), row.expected)
            << row.snapshot;
    }
}

// A restore saves the version's values as an edit that is queued for upload, and says so.
TEST_F(TodoHistoryRestoreTest, SavesTheVersionAsAnEdit)
{
    setUser(5);
    put(Todo {
        .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("新"), .userId = 5, .ownerId = 5 });
    EXPECT_TRUE(restore(snapshotOf(R"({"title": "旧", "importantLevel": 2})"), 7));
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("旧"));
    EXPECT_EQ(stored(QStringLiteral("t")).importantLevel, 2);
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("todo:t") });
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已恢复到版本 7") });
}

// Failures are reported and leave the item: a missing item, an assignee that is no number, and a
// save the task services refuse, which is no success (the sheet stays open).
TEST_F(TodoHistoryRestoreTest, FailuresAreReportedAndWriteNothing)
{
    EXPECT_FALSE(restore(snapshotOf(R"({"title": "旧"})")));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("未找到本地待办，无法恢复") });
    toasts.clear();

    put(Todo {
        .todoIndexId = QStringLiteral("t"), .title = QStringLiteral("新"), .userId = 5, .ownerId = 5 });
    setUser(5);
    EXPECT_FALSE(restore(snapshotOf(R"({"title": "旧", "assignedToUserId": "9"})")));
    ASSERT_EQ(toastTexts().size(), 1);
    EXPECT_TRUE(toastTexts().first().startsWith(QStringLiteral("恢复失败：")));
    toasts.clear();

    setUser(7); // not a member of anything the owner shares
    EXPECT_FALSE(restore(snapshotOf(R"({"title": "旧"})")));
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("新"));
    EXPECT_EQ(toastTexts(), QStringList { kNoRight });
    EXPECT_TRUE(intents.calls.isEmpty());
}

// Only the creator restores an assignee; anyone else restores the other fields with a warning.
TEST_F(TodoHistoryRestoreTest, AssigneeOnlyForTheCreator)
{
    put(Todo { .todoIndexId = QStringLiteral("t"),
        .title = QStringLiteral("新"),
        .userId = 5,
        .ownerId = 5,
        .assignedToUserId = 6 });
    setUser(6); // the assignee may write the task but not re-assign it
    EXPECT_TRUE(restore(snapshotOf(R"({"title": "旧", "assignedToUserId": 8})")));
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("旧"));
    EXPECT_EQ(stored(QStringLiteral("t")).assignedToUserId, 6);
    EXPECT_EQ(toastTexts(),
        (QStringList {
            QStringLiteral("仅创建者可恢复指派，已跳过指派字段"), QStringLiteral("已恢复到版本 3") }));
    toasts.clear();

    setUser(5);
    // A signed-in device has its id, which an assignment's upload needs.
    drive(SpUtil::putString(QStringLiteral("device_id"), QStringLiteral("dev-1")));
    EXPECT_TRUE(restore(snapshotOf(R"({"title": "更旧", "assignedToUserId": 8})")));
    EXPECT_EQ(stored(QStringLiteral("t")).assignedToUserId, 8);
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("更旧"));
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已恢复到版本 3") });
    drive(SpUtil::remove(QStringLiteral("device_id")));
}

// A version filed in a category this device does not hold (one the user cannot see) does not move
// the item there; a category it holds does.
TEST_F(TodoHistoryRestoreTest, NeverMovesIntoACategoryOutOfSight)
{
    setUser(5);
    putCategory(QStringLiteral("mine"));
    put(Todo { .todoIndexId = QStringLiteral("t"),
        .categoryIndexId = QStringLiteral("mine"),
        .title = QStringLiteral("新"),
        .userId = 5,
        .ownerId = 5 });
    EXPECT_TRUE(restore(snapshotOf(R"({"title": "旧", "categoryIndexId": "theirs"})")));
    EXPECT_EQ(stored(QStringLiteral("t")).categoryIndexId, QStringLiteral("mine"));
    EXPECT_EQ(stored(QStringLiteral("t")).title, QStringLiteral("旧"));
    EXPECT_EQ(toastTexts().size(), 2);

    toasts.clear();
    EXPECT_TRUE(restore(snapshotOf(R"({"categoryIndexId": ""})")));
    EXPECT_EQ(stored(QStringLiteral("t")).categoryIndexId, QString());
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已恢复到版本 3") });
}
