// The task page's header row and the actions that leave the page: importance, assignee,
// adding a sub-task, starting a focus period, and closing right after typing.
#include "DetailTestSupport.h"

#include "ui/detail/DetailContainerTransform.h"

#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/ChangeHub.h"
#include "core/entry/InputModeNotifier.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/model/CoreDataType.h"
#include "ui/detail/DetailAssigneeChip.h"
#include "ui/detail/DetailContainerTransform.h"
#include "ui/detail/DetailEditorState.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/toolkit/AssignedToSelectBottomSheet.h"

#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QVariantAnimation>

namespace tarnwick::test {

namespace {

class TaskHeaderTest : public DetailFixture
{
protected:
    TaskDetailPage *openTask(const Todo &todo)
    {
        put(todo);
        auto *p = show(new TaskDetailPage);
        open(todo.todoIndexId, 1);
        return p;
    }
    static Todo task(const QString &id)
    {
        Todo t;
        t.todoIndexId = id;
        t.title = id;
        t.type = 1;
        return t;
    }
    // The colour of an icon's opaque pixels (they are drawn in one colour).
    static QColor iconColour(const QIcon &icon)
    {
        const QImage image = icon.pixmap(18, 18).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 255) {
                    return c;
                }
            }
        }
        return QColor();
    }
    QWidget *findInWindow(const QString &name) const
    {
        QWidget *found = window->findChild<QWidget *>(name);
        return found && found->isVisible() ? found : nullptr;
    }
};

// The importance button shows the level's colour (levels out of range clamped); its pop-up
// lists the levels from the top with flag icons in each level's colour, the colours the list
// rows use; a choice stores the level and closes the pop-up.
TEST_F(TaskHeaderTest, ImportanceMenuEntriesAndColours)
{
    Todo t = task(QStringLiteral("i1"));
    t.importantLevel = 3;
    TaskDetailPage *p = openTask(t);
    EXPECT_EQ(iconColour(p->importanceButton()->icon()).rgb(), TaskRowPainter::importanceColor(2).rgb());

    click(p->importanceButton());
    QWidget *list = findInWindow(QStringLiteral("importance_list"));
    ASSERT_NE(list, nullptr);
    struct Row
    {
        qint64 level;
        const char *label;
    };
    const QList<Row> rows { { 2, "非常重要" }, { 1, "重要" }, { 0, "不重要" } };
    QList<QToolButton *> shown = list->findChildren<QToolButton *>();
    ASSERT_EQ(shown.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shown[i]->objectName(), QStringLiteral("importance_level_%1").arg(rows[i].level));
        EXPECT_EQ(shown[i]->text(), QString::fromUtf8(rows[i].label));
        EXPECT_EQ(iconColour(shown[i]->icon()).rgb(), TaskRowPainter::importanceColor(rows[i].level).rgb())
            << rows[i].label;
    }
    QPointer<QWidget> openList(list);
    click(shown[1]);
    EXPECT_TRUE(waitUntil([] { return stored(QStringLiteral("i1")).importantLevel == 1; }));
    EXPECT_TRUE(waitUntil([openList] { return !openList || !openList->isVisible(); })) << "the choice closes the pop-up";
    EXPECT_EQ(iconColour(p->importanceButton()->icon()).rgb(), TaskRowPainter::importanceColor(1).rgb());
}

// The assignee chip shows only while the task's root category has active members; unassigned
// it reads "指派". Only the owner may open the member picker; anyone else is told so.
TEST_F(TaskHeaderTest, AssigneeChipFollowsSharingAndOwner)
{
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("team"), .title = QStringLiteral("团队") }, true));
    drive(CategoryDao::instance().insert(CategoryEntity { .categoryIndexId = QStringLiteral("sub"),
                                             .parentIndexId = QStringLiteral("team"), .title = QStringLiteral("子") },
        true));
    Todo t = task(QStringLiteral("a1"));
    t.categoryIndexId = QStringLiteral("sub");
    t.ownerId = 7;
    TaskDetailPage *p = openTask(t);
    DetailAssigneeChip *chip = p->assigneeChip();
    EXPECT_FALSE(chip->isVisible()) << "a category without members is not shared";

    drive(CategoryMemberDao::instance().insert({ .categoryId = QStringLiteral("team"), .userId = 8, .state = 1 }));
    CategoryMemberDao::instance().refreshStream();
    EXPECT_TRUE(waitUntil([chip] { return chip->isVisible(); })) << "a member joined the root";
    EXPECT_TRUE(chip->showsPill());

    click(chip);
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("仅创建者可修改指派") }) << "signed out is not the owner 7";
    EXPECT_EQ(top(), nullptr);

    drive(SpUtil::putInt(QStringLiteral("userId"), 7));
    click(chip);
    EXPECT_TRUE(waitUntil([this] { return top() && top()->findChild<AssignedToSelectBottomSheet *>(); }));
    closeBy(QStringLiteral("escape"));

    changeElsewhere(QStringLiteral("a1"), [](Todo &row) { row.assignedToUserId = 8; });
    EXPECT_TRUE(waitUntil([chip] { return !chip->showsPill(); }));
    EXPECT_TRUE(chip->isVisible());
}

// "添加子任务" opens the entry panel in task mode with the task preset as parent and its
// category; saving there creates the child.
TEST_F(TaskHeaderTest, AddSubTaskCreatesAChildThroughTheEntryPanel)
{
    useRouter();
    drive(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = QStringLiteral("work"), .title = QStringLiteral("工作") }, true));
    Todo parent = task(QStringLiteral("p1"));
    parent.categoryIndexId = QStringLiteral("work");
    TaskDetailPage *p = openTask(parent);
    globalProviderContainer().read(inputModeProvider).changeMode(CoreDataType::memo);

    p->addSubTask();
    settle();
    sendFromEntryPanel(QStringLiteral("收集数据"));
    EXPECT_TRUE(waitUntil([p] { return subTaskRows(p) == 1; }));
    const QList<Todo> children = drive(CoreDataDao::instance().queryCoreDataList(CoreDataQueryDTO { .userId = -1 }));
    const auto child = std::find_if(children.begin(), children.end(),
        [](const Todo &row) { return row.todoIndexId != QStringLiteral("p1"); });
    ASSERT_NE(child, children.end());
    EXPECT_EQ(child->title, QStringLiteral("收集数据"));
    EXPECT_EQ(child->type, 1);
    EXPECT_EQ(child->parentIndexId, QStringLiteral("p1"));
    EXPECT_EQ(child->categoryIndexId, QStringLiteral("work"));
}

// The row above the title leads to the parent and follows it live: renamed elsewhere it shows
// the new title, moved to the trash or removed elsewhere it goes; a top-level task has none.
TEST_F(TaskHeaderTest, ParentRowFollowsTheParent)
{
    put(task(QStringLiteral("父任务")));
    Todo child = task(QStringLiteral("子任务"));
    child.parentIndexId = QStringLiteral("父任务");
    openTask(child);
    const auto shown = [this]() -> QString {
        auto *row = qobject_cast<QAbstractButton *>(findInWindow(QStringLiteral("parent_row")));
        return row ? row->text() : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return shown() == QStringLiteral("父任务  ›"); })) << shown().toStdString();

    changeElsewhere(QStringLiteral("父任务"), [](Todo &t) { t.title = QStringLiteral("改过的父任务"); });
    EXPECT_TRUE(waitUntil([&] { return shown() == QStringLiteral("改过的父任务  ›"); })) << shown().toStdString();

    changeElsewhere(QStringLiteral("父任务"), [](Todo &t) { t.deleteTime = 1741312800000; });
    EXPECT_TRUE(waitUntil([&] { return shown().isEmpty(); })) << shown().toStdString();
    changeElsewhere(QStringLiteral("父任务"), [](Todo &t) { t.deleteTime = 0; });
    EXPECT_TRUE(waitUntil([&] { return !shown().isEmpty(); }));
    // Removed for good, as a download removes a row.
    drive(CoreDataDao::instance().deleteFromIndexId(QStringLiteral("父任务")));
    ChangeHub::instance().notify(ChangeHub::Table::Todo);
    EXPECT_TRUE(waitUntil([&] { return shown().isEmpty(); })) << shown().toStdString();

    put(task(QStringLiteral("顶层")));
    open(QStringLiteral("顶层"), 1);
    EXPECT_TRUE(shown().isEmpty());
}

// On a small window the detail is a page of its own: its bar leads with a back control instead
// of the close button; back (the control, Escape) steps through the items opened one from
// another and closes the page only from the first of them.
TEST_F(TaskHeaderTest, BackOnASmallWindowStepsThroughTheOpenedItems)
{
    openWindow(600, 800);
    useRouter();
    put(task(QStringLiteral("a")));
    put(task(QStringLiteral("b")));
    open(QStringLiteral("a"), 1);
    Navigator *nav = Navigator::root();
    nav->show();
    nav->go(QStringLiteral("/categoryReorderPage")); // any page below the detail
    nav->pushNamed(RouteTable::nameOf(QStringLiteral("SmallDetailPage")));
    open(QStringLiteral("b"), 1);
    ASSERT_EQ(nav->depth(), 2);
    ASSERT_TRUE(waitUntil([this] { return findInWindow(QStringLiteral("detail_back")) != nullptr; }));
    QWidget *back = findInWindow(QStringLiteral("detail_back"));
    EXPECT_EQ(findInWindow(QStringLiteral("detail_close")), nullptr);

    click(back);
    settleSaves();
    EXPECT_EQ(DetailNavigation::currentId(), QStringLiteral("a"));
    EXPECT_EQ(nav->depth(), 2);

    auto *p = nav->currentPage()->findChild<TaskDetailPage *>();
    ASSERT_NE(p, nullptr);
    QTest::keyClick(p, Qt::Key_Escape);
    settleSaves();
    EXPECT_EQ(DetailNavigation::currentId(), QString());
    EXPECT_EQ(nav->depth(), 1);
}

// Closing the page right after typing, before anything came back from the database, keeps the

// On a small window the detail page opens out of the tapped row: the row's rectangle grows into
// the whole page over 300 ms, the real page pushed below at once, and the transition's layer goes
// at its end.
TEST_F(TaskHeaderTest, SmallDetailOpensOutOfTheRow)
{
    openWindow(600, 800);
    useRouter();
    put(task(QStringLiteral("a")));
    open(QStringLiteral("a"), 1);
    Navigator *nav = Navigator::root();
    nav->show();
    nav->go(QStringLiteral("/categoryReorderPage"));
    settle();
    const QRect row(20, 200, 560, 64);
    DetailContainerTransform *transform = DetailContainerTransform::push(
        nav, RouteTable::nameOf(QStringLiteral("SmallDetailPage")), QRect(nav->mapToGlobal(row.topLeft()), row.size()));
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(nav->depth(), 2) << "the page is there at once";
    QVariantAnimation *run = transform->animation();
    EXPECT_EQ(run->duration(), 300);
    EXPECT_EQ(run->endValue().toDouble(), 1.0);
    run->setCurrentTime(0);
    EXPECT_EQ(transform->containerRect(), row);
    run->setCurrentTime(150);
    const QRect half = transform->containerRect();
    EXPECT_TRUE(half.contains(row) && half != row && half != nav->rect()) << half.y() << " " << half.height();
    QPointer<DetailContainerTransform> layer(transform);
    run->setCurrentTime(300);
    settle();
    EXPECT_TRUE(layer.isNull()) << "the layer is gone once the page is open";
    EXPECT_NE(nav->currentPage()->findChild<TaskDetailPage *>(), nullptr);
    EXPECT_EQ(DetailContainerTransform::push(nav, RouteTable::nameOf(QStringLiteral("SmallDetailPage")), QRect()),
        nullptr)
        << "without a row the page opens plainly";
}

// typed title and content: they are there when the task is opened again.
TEST_F(TaskHeaderTest, ClosingRightAfterTypingKeepsTheText)
{
    TaskDetailPage *p = openTask(task(QStringLiteral("k1")));
    p->titleEdit()->setFocus();
    QTest::keyClick(p->titleEdit(), Qt::Key_End);
    QTest::keyClicks(p->titleEdit(), QStringLiteral("ab"));
    p->contentEdit()->setFocus();
    QTest::keyClicks(p->contentEdit(), QStringLiteral("xyz"));
    click(p->findChild<QWidget *>(QStringLiteral("detail_close")));
    delete page;
    EXPECT_EQ(DetailNavigation::currentId(), QString());

    settleSaves();
    TaskDetailPage *again = openTask(stored(QStringLiteral("k1")));
    EXPECT_EQ(again->titleEdit()->text(), QStringLiteral("k1ab"));
    EXPECT_EQ(again->contentEdit()->toPlainText(), QStringLiteral("xyz"));

    // Quitting right after typing: the wait the application runs before the database stops
    // writes what is still queued.
    again->titleEdit()->setFocus();
    QTest::keyClick(again->titleEdit(), Qt::Key_End);
    QTest::keyClicks(again->titleEdit(), QStringLiteral("c"));
    ASSERT_TRUE(DetailFieldSaver::instance().busy());
    EXPECT_TRUE(DetailFieldSaver::instance().waitUntilIdle(5000));
    EXPECT_EQ(stored(QStringLiteral("k1")).title, QStringLiteral("k1abc"));
}

// "开始专注" while a focus period runs or is paused only tells so and leaves the page; when the
// timer is stopped it binds the task, shows the focus page and starts a period.
TEST_F(TaskHeaderTest, StartFocusRespectsARunningTimer)
{
    struct Case
    {
        TomatoRunningState runningState;
        bool refused;
    };
    const QList<Case> cases { { TomatoRunningState::running, true }, { TomatoRunningState::paused, true },
        { TomatoRunningState::stopped, false } };
    TomatoController &timer = globalProviderContainer().read(tomatoTimerControllerProvider);
    for (const Case &c : cases) {
        const int state = static_cast<int>(c.runningState);
        if (c.runningState != TomatoRunningState::stopped) {
            timer.start();
        }
        if (c.runningState == TomatoRunningState::paused) {
            timer.pause();
        }
        drive(globalProviderContainer().read(currentFocusTodoIndexIdProvider).setTodoIndexId(QString()));
        toasts.clear();
        TaskDetailPage *p = openTask(task(QStringLiteral("f1")));
        p->showMoreSheet();
        settle();
        ASSERT_NE(top(), nullptr);
        const auto labels = top()->findChildren<QLabel *>();
        const auto focus = std::find_if(labels.begin(), labels.end(),
            [](QLabel *l) { return l->text() == QStringLiteral("开始专注"); });
        ASSERT_NE(focus, labels.end());
        click((*focus)->parentWidget());
        settleSaves();
        EXPECT_EQ(toastTexts().contains(QStringLiteral("已有专注任务正在计时")), c.refused) << state;
        EXPECT_EQ(toastTexts().contains(QStringLiteral("已开始专注")), !c.refused) << state;
        EXPECT_EQ(DetailNavigation::currentId(), c.refused ? QStringLiteral("f1") : QString()) << state;
        EXPECT_EQ(globalProviderContainer().read(currentFocusTodoIndexIdProvider).value(),
            c.refused ? QString() : QStringLiteral("f1"));
        // The detail page's start runs a period at once; a refused one leaves the running period as it was.
        EXPECT_EQ(timer.value().runningState, c.refused ? c.runningState : TomatoRunningState::running)
            << state;
        timer.stopAndSwitchToWork();
    }
}

} // namespace
} // namespace tarnwick::test
