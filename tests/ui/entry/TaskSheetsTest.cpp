#include "TaskSheetTestSupport.h"

#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CoreDataDao.h"
#include "core/db/TagDao.h"
#include "core/lists/TaskListModel.h"
#include "core/model/Tag.h"
#include "ui/entry/TagPathWidget.h"
#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/TagSelectWidget.h"

#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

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

// The picker's rows are the task list's rows: the category shown unless the list is one
// category's (and laid out for it), no swipe panes, the focus mark in the box's place, where a
// tap picks the task and never completes it. Above them the heading of the side panel's choice:
// the tag path for a tag, the category path otherwise, also over an empty list.
TEST_F(TaskSheetsTest, TaskPickerShowsTheListsRowsUnderTheChoicesHeading)
{
    drive(CoreDataDao::instance().insert(inboxTask(QStringLiteral("t1"), QStringLiteral("写周报")), false));
    auto &c = globalProviderContainer();
    c.read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
    const struct
    {
        TaskPageShowWhat kind;
        bool tagHeading;
        bool lists;
    } cases[] = { { TaskPageShowWhat::all, false, true }, { TaskPageShowWhat::category, false, true },
        { TaskPageShowWhat::time, false, false }, { TaskPageShowWhat::tag, true, false } };
    QHash<int, int> rowHeights;
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.kind));
        c.read(currentShowWhatProvider).setShowWhat(k.kind);
        std::optional<std::optional<Todo>> answer;
        BottomSheetUtil::showTodoSelectDialog(window, [&](std::optional<Todo> t) { answer = t; });
        auto *list = find<QListView>("taskPickerList");
        ASSERT_NE(list, nullptr);
        QWidget *heading = find<QWidget>("taskPickerHeading");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(qobject_cast<TagPathWidget *>(heading) != nullptr, k.tagHeading);
        EXPECT_EQ(qobject_cast<CategoryPathWidget *>(heading) != nullptr, !k.tagHeading);
        auto *delegate = qobject_cast<TaskItemDelegate *>(list->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        EXPECT_EQ(delegate->options().showCategory, k.kind != TaskPageShowWhat::category);
        EXPECT_FALSE(delegate->options().slidable);
        EXPECT_TRUE(delegate->options().showTomatoIcon);
        if (!k.lists) {
            // Nothing of the tag or of the time range: the heading over "此分类下无待办".
            EXPECT_TRUE(waitUntil([&] {
                const auto labels = top()->findChildren<QLabel *>();
                return heading->isVisible() && std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
                    return l->isVisible() && l->text() == QStringLiteral("此分类下无待办");
                });
            }));
            pressEscape();
            settle();
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 2; }));
        EXPECT_TRUE(heading->isVisible());
        auto *model = qobject_cast<TaskListModel *>(list->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex task = model->index(1);
        rowHeights.insert(int(k.kind), list->visualRect(task).height());
        const QRect box = TaskRowPainter::boxRect(list->visualRect(task), delegate->optionsAt(task), delegate->stateOf(task));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
        settle();
        EXPECT_EQ(top(), nullptr);
        ASSERT_TRUE(answer && *answer);
        EXPECT_EQ((*answer)->todoIndexId, QStringLiteral("t1"));
        EXPECT_EQ(drive(CoreDataDao::instance().queryCoreDataWithIndexId(QStringLiteral("t1")))->complete, 0);
    }
    EXPECT_LT(rowHeights.value(int(TaskPageShowWhat::category)), rowHeights.value(int(TaskPageShowWhat::all)));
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

// The tag sheet's chips wrap across the sheet's width, and every tag can be reached: the twelve
// of a list's planning in windows of each kind, and eighty in the smallest window, where the
// sheet scrolls through them.
TEST_F(TaskSheetsTest, TagSheetShowsEveryTagAcrossItsWidth)
{
    QStringList titles { "重要", "会议", "购物", "阅读", "运动", "年会", "预算", "场地", "供应商", "节目单",
        "嘉宾名单", "抽奖" };
    const auto addTags = [&](const QStringList &more) {
        for (const QString &title : more) {
            const int i = int(titles.indexOf(title));
            drive(TagDao::instance().insert(
                Tag { .tagIndexId = QStringLiteral("g%1").arg(i), .title = title, .trend = i + 1 }, true));
        }
    };
    addTags(titles);
    const auto check = [&](QSize size) {
        SCOPED_TRACE(QStringLiteral("%1 tags at %2x%3")
                         .arg(titles.size())
                         .arg(size.width())
                         .arg(size.height())
                         .toStdString());
        openWindow(size.width(), size.height());
        BottomSheetUtil::showSelectTaskTags(
            window, [] {}, [](const QList<Tag> &) {}, {});
        auto *picker = top()->findChild<TagSelectWidget *>();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(waitUntil([&] { return picker->tags().size() == titles.size(); }));
        QWidget *panel = top()->panel();
        panel->setGeometry(top()->placedGeometry());
        settle();
        // Chips that take more than one row wrap at the sheet's width, not before it.
        if (picker->addChipRect().top() > 0) {
            EXPECT_GE(picker->width(), panel->width() - 24 - 20) << "the chips wrap before the sheet's width";
        }
        // What the sheet scrolls through, and how far it can scroll.
        QAbstractScrollArea *area = nullptr;
        for (QWidget *w = picker; w && !area; w = w->parentWidget()) {
            area = qobject_cast<QAbstractScrollArea *>(w);
        }
        ASSERT_NE(area, nullptr);
        auto *scrolled = static_cast<QScrollArea *>(area)->widget();
        const int reach = area->viewport()->height() + area->verticalScrollBar()->maximum();
        for (int i = 0; i <= titles.size(); ++i) {
            const QRect chip = i < titles.size() ? picker->chipRect(i) : picker->addChipRect();
            const QRect inScrolled(picker->mapTo(scrolled, chip.topLeft()), chip.size());
            EXPECT_TRUE(picker->rect().contains(chip)) << "chip " << i << " is cut off";
            EXPECT_LE(inScrolled.bottom(), reach - 1) << "chip " << i << " cannot be scrolled to";
        }
        top()->dismiss();
        settle();
    };
    for (const QSize size : { QSize(1280, 800), QSize(800, 600), QSize(700, 800) }) {
        check(size);
    }
    QStringList more;
    for (int i = 0; i < 68; ++i) {
        more << QStringLiteral("标签%1").arg(i);
    }
    titles << more;
    addTags(more);
    check(QSize(800, 600));
}
