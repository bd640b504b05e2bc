#include "TaskSheetTestSupport.h"

#include "core/db/CoreDataDao.h"
#include "core/model/Tag.h"
#include "ui/toolkit/BottomSheetUtil.h"

#include <QLabel>
#include <QListView>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using TaskSheetsTest = EntryDbFixture;

Todo inboxTask(const QString &id, const QString &title)
{
    Todo t;
    t.todoIndexId = id;
    t.title = title;
    t.generateTime = 1741312800000;
    return t;
}
} // namespace

// The task picker lists the current list's tasks; a tap on a task closes it and hands the task
// on, "清除" hands on nothing, and without the OK button there is no "清除".
TEST_F(TaskSheetsTest, TaskPickerPicksClearsOrHasNoClear)
{
    drive(CoreDataDao::instance().insert(inboxTask(QStringLiteral("t1"), QStringLiteral("写周报")), false));
    std::optional<std::optional<Todo>> answer;
    BottomSheetUtil::showTodoSelectDialog(window, [&](std::optional<Todo> t) { answer = t; });
    auto *list = find<QListView>("taskPickerList");
    ASSERT_NE(list, nullptr);
    waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 2; });
    ASSERT_EQ(list->model()->rowCount(), 2) << "a group title and the task";
    const QModelIndex task = list->model()->index(1, 0);
    EXPECT_EQ(task.data().toString(), QStringLiteral("写周报"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(task).center());
    settle();
    EXPECT_EQ(top(), nullptr);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->todoIndexId, QStringLiteral("t1"));

    answer.reset();
    BottomSheetUtil::showTodoSelectDialog(window, [&](std::optional<Todo> t) { answer = t; });
    click(find<QWidget>("sheetPositive"));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);

    BottomSheetUtil::showTodoSelectDialog(window, [](std::optional<Todo>) {}, QStringLiteral("选择Trob"), false);
    EXPECT_EQ(find<QWidget>("sheetPositive"), nullptr);
    EXPECT_EQ(find<QLabel>("sheetTitle")->text(), QStringLiteral("选择Trob"));
}

// Over an empty list the picker says so.
TEST_F(TaskSheetsTest, TaskPickerOverAnEmptyList)
{
    BottomSheetUtil::showTodoSelectDialog(window, [](std::optional<Todo>) {});
    waitUntil([&] {
        const auto labels = top()->findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(),
            [](QLabel *l) { return l->isVisible() && l->text() == QStringLiteral("此分类下无待办"); });
    });
    const auto labels = top()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel *l) { return l->isVisible() && l->text() == QStringLiteral("此分类下无待办"); }));
}

// "确定" in the tag sheet without a change hands back the tags it opened with; "取消" only
// cancels.
TEST_F(TaskSheetsTest, TagSheetConfirmsTheOpeningTags)
{
    const QList<Tag> current { Tag { .tagIndexId = QStringLiteral("g1"), .title = QStringLiteral("工作") } };
    std::optional<QList<Tag>> confirmed;
    int cancelled = 0;
    BottomSheetUtil::showSelectTaskTags(window, [&] { ++cancelled; }, [&](const QList<Tag> &t) { confirmed = t; }, current);
    EXPECT_EQ(find<QLabel>("sheetTitle")->text(), QStringLiteral("修改标签"));
    click(find<QWidget>("sheetPositive"));
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(*confirmed, current);
    BottomSheetUtil::showSelectTaskTags(window, [&] { ++cancelled; }, [&](const QList<Tag> &t) { confirmed = t; }, current);
    click(find<QWidget>("sheetNegative"));
    EXPECT_EQ(cancelled, 1);
}
