// Edits of one item made outside the editor (sheets, dialogs, row actions), the parent picker,
// and the sub-task rows of the task page.
#include "DetailTestSupport.h"

#include "core/lists/TaskListModel.h"
#include "core/lists/TaskRowsModel.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/SubTaskSection.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowActions.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>

namespace tarnwick::test {

namespace {

class ItemEditsTest : public DetailFixture
{
protected:
    static Todo task(const QString &id, const QString &title)
    {
        return Todo { .todoIndexId = id, .generateTime = 1741312800000, .title = title, .type = 1 };
    }
    QWidget *findInWindow(const char *name) const
    {
        QWidget *found = window->findChild<QWidget *>(QString::fromLatin1(name));
        return found && found->isVisible() ? found : nullptr;
    }
};

// A sheet or dialog left open while the item changes elsewhere: its edit changes its own field
// of the row as stored, and the change made meanwhile (the title here) stays.
TEST_F(ItemEditsTest, SheetEditsKeepChangesMadeMeanwhile)
{
    struct Case
    {
        const char *name;
        std::function<void(const TodoWithCategory &)> open;
        const char *confirm;
        std::function<bool(const Todo &)> applied;
    };
    const QList<Case> cases {
        { "the row's importance",
            [this](const TodoWithCategory &item) {
                TaskRowActions::importance(window, item, QStringLiteral("重要等级"));
            },
            "listItem2", [](const Todo &t) { return t.importantLevel == 2; } },
        { "the row's time sheet, cleared",
            [this](const TodoWithCategory &item) { TaskRowActions::date(window, item); }, "timeSettingClear",
            [](const Todo &t) { return t.dateYear == 0; } },
        { "giving the row up", [this](const TodoWithCategory &item) { TaskRowActions::giveUp(window, item); },
            "dialogOk", [](const Todo &t) { return t.deprecated == 1; } },
        { "the task page's date chip",
            [this](const TodoWithCategory &item) {
                show(new TaskDetailPage);
                open(item.todo.todoIndexId, 1);
                click(findInWindow("date_chip"));
            },
            "timeSettingClear", [](const Todo &t) { return t.dateYear == 0; } },
        { "abandoning from the task page's more sheet",
            [this](const TodoWithCategory &item) {
                DetailSheets::showTaskMoreSheet(window, item, {});
                settle();
                for (auto *button : top()->findChildren<QAbstractButton *>()) {
                    if (button->text() == QStringLiteral("放弃")) {
                        click(button);
                        break;
                    }
                }
            },
            "dialogOk", [](const Todo &t) { return t.deprecated == 1; } },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("e%1").arg(n++);
        Todo row = task(id, QStringLiteral("原来的标题"));
        row.dateYear = 2025;
        row.dateMonth = 3;
        row.dateDay = 7;
        put(row);
        c.open(TodoWithCategory { .todo = stored(id) });
        settle();
        changeElsewhere(id, [](Todo &t) { t.title = QStringLiteral("别处改的标题"); });
        settleSaves();
        ASSERT_NE(top(), nullptr);
        click(top()->findChild<QWidget *>(QString::fromLatin1(c.confirm)));
        EXPECT_TRUE(waitUntil([&] { return c.applied(stored(id)); }));
        EXPECT_EQ(stored(id).title, QStringLiteral("别处改的标题"));
        delete page;
        settle();
    }
}

// "关联主任务" offers the task list in the toolkit's picker: rows of one list view (no widget per
// task), each with its date, so two tasks of one title can be told apart; a tap makes the tapped
// task the parent.
TEST_F(ItemEditsTest, ParentPickerTellsTasksApart)
{
    put(task(QStringLiteral("child"), QStringLiteral("子任务")));
    Todo first = task(QStringLiteral("a1"), QStringLiteral("写周报"));
    first.dateYear = 2025;
    first.dateMonth = 3;
    first.dateDay = 10;
    put(first);
    Todo second = first;
    second.todoIndexId = QStringLiteral("a2");
    second.dateDay = 11;
    put(second);
    for (int i = 0; i < 200; ++i) {
        put(task(QStringLiteral("t%1").arg(i), QStringLiteral("任务 %1").arg(i)));
    }
    DetailSheets::chooseParent(window, TodoWithCategory { .todo = stored(QStringLiteral("child")) });
    auto *list = find<QListView>("taskPickerList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() > 200; }));
    EXPECT_LT(top()->findChildren<QWidget *>().size(), 60) << "the rows are painted, not widgets";

    // The picker's rows are the task list's: each shows its title and its date.
    auto *model = qobject_cast<TaskListModel *>(list->model());
    auto *delegate = qobject_cast<TaskItemDelegate *>(list->itemDelegate());
    ASSERT_TRUE(model && delegate);
    QHash<QString, QModelIndex> sameTitle;
    for (int r = 0; r < model->rowCount(); ++r) {
        const TodoWithCategory *row = model->taskAt(r);
        if (row && row->todo.title == QStringLiteral("写周报")) {
            sameTitle.insert(TaskRowPainter::dateText(row->todo, delegate->optionsAt(model->index(r)),
                                 TaskRowPainter::ContentSettings::current().timeDisplayMode),
                model->index(r));
        }
    }
    ASSERT_EQ(sameTitle.size(), 2) << QStringList(sameTitle.keys()).join(u',').toStdString();
    EXPECT_TRUE(sameTitle.contains(QStringLiteral("03月11日（后天）")))
        << QStringList(sameTitle.keys()).join(u',').toStdString();
    const QModelIndex tapped = sameTitle.value(QStringLiteral("03月11日（后天）"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tapped).center());
    EXPECT_TRUE(
        waitUntil([this] { return stored(QStringLiteral("child")).parentIndexId == QStringLiteral("a2"); }));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("已将主任务设置为『写周报』")));
}

// The task page's sub-tasks are task rows: they slide, the box completes one, a right click
// opens the row menu, a click opens the sub-task in the page, and moves reorder them in manual
// order.
TEST_F(ItemEditsTest, SubTaskRowsBehaveAsTaskRows)
{
    globalProviderContainer()
        .read(todoSettingProvider)
        .saveOrderType(static_cast<qint64>(TodoListSortMode::manual));
    put(task(QStringLiteral("p"), QStringLiteral("父任务")));
    for (const auto &[id, trend] : { std::pair { "s1", 1 }, std::pair { "s2", 2 }, std::pair { "s3", 3 } }) {
        Todo sub = task(QString::fromLatin1(id), QStringLiteral("子 ") + QString::fromLatin1(id));
        sub.parentIndexId = QStringLiteral("p");
        sub.trend = trend;
        put(sub);
    }
    auto *detail = show(new TaskDetailPage);
    open(QStringLiteral("p"), 1);
    auto *section = detail->findChild<SubTaskSection *>();
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(waitUntil([&] { return section->model() && section->model()->rowCount() == 3; }));
    const auto ids = [section] {
        QStringList out;
        for (int r = 0; r < section->model()->rowCount(); ++r) {
            out << section->model()->taskAt(r)->todo.todoIndexId;
        }
        return out;
    };
    ASSERT_EQ(ids(), QStringList({ "s1", "s2", "s3" }));
    QListView *rows = section->list()->rowsView();
    auto *delegate = qobject_cast<TaskItemDelegate *>(rows->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_NE(section->input()->swipe(), nullptr) << "the rows slide";
    EXPECT_EQ(section->model()->index(0).data(ProxyDropableReorderableListView::kKeyRole).toString(),
        QStringLiteral("task_item_s1"));
    EXPECT_GE(section->list()->height(), rows->visualRect(section->model()->index(2)).bottom())
        << "the list is as tall as its rows";

    // Moves: the last one up (Alt+Up), shown at once and stored.
    rows->setFocus();
    rows->setCurrentIndex(section->model()->index(2));
    QTest::keyClick(rows, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(ids(), QStringList({ "s1", "s3", "s2" }));
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("s3")).trend != 3; }));
    ASSERT_TRUE(waitUntil([&] { return ids() == QStringList({ "s1", "s3", "s2" }); }));

    // The box completes.
    const QModelIndex firstRow = section->model()->index(0);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
        TaskRowPainter::boxRect(rows->visualRect(firstRow), delegate->options(), delegate->stateOf(firstRow))
            .center());
    EXPECT_TRUE(waitUntil([this] { return stored(QStringLiteral("s1")).complete == 1; }));

    // A right click opens the row menu.
    const QModelIndex secondRow = section->model()->index(section->model()->rowCount() - 1);
    const QPoint at = rows->visualRect(secondRow).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, rows->viewport()->mapToGlobal(at));
    QApplication::sendEvent(rows->viewport(), &menuEvent);
    settle();
    auto *menu = window->findChild<QMenu *>(QStringLiteral("secondaryTapMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().size() >= 7);
    menu->close();
    settle();

    // A click on a row's text opens that sub-task in the page.
    const QString opened = section->model()->taskAt(secondRow.row())->todo.todoIndexId;
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at + QPoint(40, 0));
    EXPECT_TRUE(waitUntil([&] { return DetailNavigation::currentId() == opened; }));
    EXPECT_EQ(DetailNavigation::currentType(), 1);
}

} // namespace
} // namespace tarnwick::test
