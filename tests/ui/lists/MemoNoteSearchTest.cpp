#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CategoryDao.h"
#include "core/detail/DetailState.h"
#include "core/lists/ListState.h"
#include "core/lists/NoteListSortMode.h"
#include "core/lists/SearchResultList.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/TaskTestSupport.h"
#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/MemoNoteItemActions.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/MemoNoteStateStack.h"
#include "ui/lists/MemoPage.h"
#include "ui/lists/NotePage.h"
#include "ui/lists/SearchPage.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/toolkit/ModalHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tarnwick::test {
namespace {

Todo item(const QString &id, qint64 type, const QString &title, const QString &content = {})
{
    return Todo { .todoIndexId = id,
        .generateTime = QDateTime(QDate(2025, 3, 7), QTime(9, 0)).toMSecsSinceEpoch(),
        .title = title,
        .content = content,
        .syncState = 1,
        .userId = -1,
        .type = type };
}

// The memo and note tabs, search and the path header on a real database in a shown window.
class ListsUiTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        // What a test leaves in the settings (the view kind, a folded day) would otherwise be the
        // next test's start: each starts from none, as a new user does.
        SpUtil::resetForTests();
        QFile::remove(processTempDir() + QStringLiteral("/task-settings.json"));
        TaskDbTest::SetUp();
        window = new QWidget;
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override
    {
        delete window;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TaskDbTest::TearDown();
    }
    ProviderContainer &c() { return m_container.container(); }
    template <typename Page> Page *show()
    {
        auto *page = new Page(window);
        page->resize(window->size());
        page->show();
        return page;
    }
    static bool until(const std::function<bool()> &done) { return processEventsUntil(done); }
    // Section titles with counts, and item titles, in row order.
    static QStringList rowsOf(const MemoNoteListView *view)
    {
        QStringList out;
        const MemoNoteSectionModel *m = view->sectionModel();
        for (int r = 0; r < m->rowCount(); ++r) {
            out.append(m->isTitle(r) ? QStringLiteral("# ") + m->sectionOf(r).title : m->item(r)->todo.title);
        }
        return out;
    }
    static bool showsText(QWidget *root, const QString &text)
    {
        for (const QLabel *label : root->findChildren<QLabel *>()) {
            if (label->isVisibleTo(root) && label->text().contains(text)) {
                return true;
            }
        }
        return false;
    }
    QWidget *window = nullptr;
};

// Typing searches live and groups the hits 待办, 小记, 笔记 whatever their order; the rich-text
// JSON around a note's words matches nothing; the clear button empties the text; a closed
// section stays closed under its stored key; a hit opens in its own detail kind.
TEST_F(ListsUiTest, SearchGroupsHitsByKind)
{
    put(item("n1", 3, "跑步笔记", R"([{"insert":"慢跑"},{"attributes":{"bold":true},"insert":"五公里\n"}])"));
    put(item("m1", 2, "跑步小记", "晨练"));
    put(item("t1", 1, "跑步"));
    put(item("gone", 1, "跑步 deleted"));
    drive(CoreDataDao::instance().update([] {
        Todo t = stored("gone");
        t.syncState = -1;
        return t;
    }(), false));

    SearchPage *page = show<SearchPage>();
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("empty"); }));
    EXPECT_TRUE(showsText(page->states(), QStringLiteral("请输入搜索内容")));
    EXPECT_FALSE(page->clearShown());

    page->field()->insert(QStringLiteral("跑"));
    page->field()->insert(QStringLiteral("步"));
    EXPECT_EQ(c().read(searchTextProvider).value(), QStringLiteral("跑步"));
    EXPECT_TRUE(page->clearShown());
    ASSERT_TRUE(until([&] { return rowsOf(page->listView()).size() == 6; })) << rowsOf(page->listView()).join(u',').toStdString();
    EXPECT_EQ(rowsOf(page->listView()),
        (QStringList { "# 待办", "跑步", "# 小记", "跑步小记", "# 笔记", "跑步笔记" }));

    page->field()->setText(QStringLiteral("bold"));
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("empty"); }));
    EXPECT_TRUE(showsText(page->states(), QStringLiteral("空空如也")));
    page->field()->setText(QStringLiteral("五公里"));
    ASSERT_TRUE(until([&] { return rowsOf(page->listView()) == QStringList({ "# 笔记", "跑步笔记" }); }));

    page->listView()->activateRow(0);
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("title_expanded_state_search_CoreDataType.note"), true));
    EXPECT_EQ(rowsOf(page->listView()), (QStringList { "# 笔记" }));
    page->listView()->activateRow(0);
    page->listView()->activateRow(1);
    EXPECT_EQ(c().read(currentTodoIndexIdProvider).value(), QStringLiteral("n1"));
    EXPECT_EQ(c().read(currentDetailTypeProvider).value(), 3);

    QTest::mouseClick(page->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(page->field()->text().isEmpty());
    EXPECT_TRUE(c().read(searchTextProvider).value().isEmpty());
    EXPECT_FALSE(page->clearShown());

    page->field()->setText(QStringLiteral("x"));
    delete page;
    EXPECT_TRUE(c().read(searchTextProvider).value().isEmpty());
}

// The field takes the keyboard focus 150 ms after the page first shows, timed by the
// application's clock (so whoever looks at the page can tell when it is done); a later showing
// of the same page gives it no second time.
TEST_F(ListsUiTest, SearchFieldTakesFocusOnceAfterFirstShow)
{
    window->activateWindow();
    ASSERT_TRUE(until([&] { return QApplication::activeWindow() == window; }));
    const int before = clock->pendingTimers();
    SearchPage *page = show<SearchPage>();
    ASSERT_EQ(clock->pendingTimers(), before + 1);
    QApplication::processEvents();
    clock->advance(149);
    EXPECT_FALSE(page->field()->hasFocus());
    clock->advance(1);
    EXPECT_TRUE(page->field()->hasFocus());
    EXPECT_EQ(clock->pendingTimers(), before);

    page->field()->clearFocus();
    page->hide();
    page->show();
    EXPECT_EQ(clock->pendingTimers(), before);
    clock->advance(1000);
    EXPECT_FALSE(page->field()->hasFocus());
}

// A task hit is a task row: as tall as in the task list, its box completes it (stored, and still
// found), a click opens it; a right click on a memo hit still offers the memo's menu.
TEST_F(ListsUiTest, SearchTaskHitsAreTaskRows)
{
    drive(SpUtil::putBool(QStringLiteral("setting_global_complete_sound"), false));
    put(item("t1", 1, "跑步"));
    for (const char *id : { "s1", "s2" }) {
        Todo sub = item(QString::fromLatin1(id), 1, QStringLiteral("拉伸 ") + QString::fromLatin1(id));
        sub.parentIndexId = QStringLiteral("t1");
        put(sub);
    }
    put(item("m1", 2, "跑步小记", "晨练"));
    SearchPage *page = show<SearchPage>();
    page->field()->setText(QStringLiteral("跑步"));
    MemoNoteListView *list = page->listView();
    ASSERT_TRUE(until([&] { return rowsOf(list).size() == 4; })) << rowsOf(list).join(u',').toStdString();
    TaskItemDelegate *tasks = list->rowDelegate()->taskDelegate();
    ASSERT_NE(tasks, nullptr);
    QListView *view = list->rowsView();
    const auto rectOf = [&](int row) { return view->visualRect(list->sectionModel()->index(row)); };
    const auto stateOf = [&](int row) { return tasks->stateOf(list->sectionModel()->index(row)); };
    // A task row is as tall as in the task list, not a plain card.
    EXPECT_EQ(rectOf(1).height(),
        TaskRowPainter::taskRowHeight(*list->sectionModel()->taskAt(1), tasks->options(), stateOf(1),
            TaskRowPainter::ContentSettings::current(), view->viewport()->width()));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
        TaskRowPainter::boxRect(rectOf(1), tasks->options(), stateOf(1)).center());
    EXPECT_EQ(list->sectionModel()->taskAt(1)->todo.complete, 1);
    EXPECT_TRUE(until([&] { return stored("t1").complete == 1; }));
    ASSERT_TRUE(until([&] { return rowsOf(list) == QStringList({ "# 待办", "跑步", "# 小记", "跑步小记" }); }));

    // Hits of every kind carry no live-sub-task flag, so the task offers no arrow here.
    EXPECT_FALSE(list->sectionModel()->taskAt(1)->hasLiveSubTodos);
    EXPECT_TRUE(
        TaskRowPainter::expandRect(rectOf(1), *list->sectionModel()->taskAt(1), tasks->options(), stateOf(1)).isEmpty());
    view->grab().save(QDir::temp().filePath(QStringLiteral("sub17-search-task.png")));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rectOf(1).center() + QPoint(40, 0));
    EXPECT_EQ(c().read(currentTodoIndexIdProvider).value(), QStringLiteral("t1"));
    EXPECT_EQ(c().read(currentDetailTypeProvider).value(), 1);

    QContextMenuEvent menu(QContextMenuEvent::Mouse, rectOf(3).center(), view->viewport()->mapToGlobal(rectOf(3).center()));
    QApplication::sendEvent(view->viewport(), &menu);
    QApplication::processEvents();
    auto *menuShown = window->findChild<QMenu *>(QStringLiteral("secondaryTapMenu"));
    ASSERT_NE(menuShown, nullptr);
    ASSERT_FALSE(menuShown->actions().isEmpty());
    EXPECT_EQ(menuShown->actions().first()->text(), QStringLiteral("变更类型"));
    menuShown->close();
}

// The memo tab groups memos by creation day under titles that close and stay closed; a memo
// opens as a memo; turning one into a note takes it out of the tab.
TEST_F(ListsUiTest, MemoTabGroupsByDayAndFollowsChanges)
{
    Todo older = item("m-old", 2, QString(), "一行\n两行");
    older.generateTime = QDateTime(QDate(2025, 3, 5), QTime(8, 0)).toMSecsSinceEpoch();
    put(older);
    put(item("m-new", 2, "今天的", "正文"));
    put(item("note", 3, "笔记"));

    MemoPage *page = show<MemoPage>();
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("list"); }));
    QStringList rows = rowsOf(page->listView());
    ASSERT_EQ(rows.size(), 4) << rows.join(u',').toStdString();
    EXPECT_EQ(rows[1], QStringLiteral("今天的"));
    EXPECT_EQ(page->listView()->sectionModel()->sections()[0].key, QStringLiteral("memo_2025-03-07 00:00:00.000"));
    EXPECT_EQ(page->listView()->sectionModel()->sections()[1].key, QStringLiteral("memo_2025-03-05 00:00:00.000"));
    EXPECT_EQ(MemoNoteItemActions::menuLabels(*page->listView()->sectionModel()->item(1)),
        (QStringList { "变更类型", "删除" }));

    page->listView()->activateRow(2);
    EXPECT_EQ(rowsOf(page->listView()).size(), 3);
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("title_expanded_state_memo_2025-03-05 00:00:00.000"), true));
    page->listView()->activateRow(1);
    EXPECT_EQ(c().read(currentTodoIndexIdProvider).value(), QStringLiteral("m-new"));
    EXPECT_EQ(c().read(currentDetailTypeProvider).value(), 2);

    drive(c().read(coreDataOperationsProvider).changeType(stored("m-new"), std::nullopt, CoreDataType::note));
    ASSERT_TRUE(until([&] { return rowsOf(page->listView()).size() == 1; }));
    drive(c().read(coreDataOperationsProvider).changeType(stored("m-old"), std::nullopt, CoreDataType::note));
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("empty"); }));
    EXPECT_TRUE(showsText(page->states(), QStringLiteral("空空如也")));
}

// The note tab lists the category's notes pinned first under the path header, refuses moves
// outside the manual order and into or out of the pinned run, and stores a manual move.
TEST_F(ListsUiTest, NoteTabListsAndMovesNotes)
{
    c().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    c().read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
    Todo pinned = item("p", 3, "置顶笔记");
    pinned.top = 1;
    put(pinned);
    Todo a = item("a", 3, "甲");
    a.trend = 2;
    put(a);
    Todo b = item("b", 3, "乙");
    b.trend = 1;
    put(b);

    NotePage *page = show<NotePage>();
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("list"); }));
    EXPECT_NE(page->listView()->header()->findChild<CategoryPathWidget *>(), nullptr);
    EXPECT_EQ(MemoNoteItemActions::menuLabels(*page->listView()->sectionModel()->item(0)),
        (QStringList { "取消置顶", "移动分类", "删除" }));

    c().read(todoSettingProvider).update([](TodoSetting s) {
        s.noteOrderType = qint64(NoteListSortMode::updateTimeDesc);
        return s;
    });
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("list"); }));
    page->onReorder(2, 1);
    c().read(todoSettingProvider).update([](TodoSetting s) {
        s.noteOrderType = qint64(NoteListSortMode::manual);
        return s;
    });
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("list"); }));
    ASSERT_EQ(rowsOf(page->listView()), (QStringList { "置顶笔记", "乙", "甲" }));
    page->onReorder(0, 3);
    page->listView()->triggerReorder(2, ReorderAction::toStart);
    QStringList warnings;
    for (const auto &[type, text] : toasts) {
        warnings.append(text);
    }
    EXPECT_EQ(warnings, (QStringList { "仅手动排序支持调整顺序", "置顶项不支持调整顺序", "不能拖动到置顶区域" }));

    page->listView()->triggerReorder(2, ReorderAction::up);
    ASSERT_TRUE(until([&] { return rowsOf(page->listView()) == QStringList({ "置顶笔记", "甲", "乙" }); }))
        << rowsOf(page->listView()).join(u',').toStdString();

    c().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::assignedToMe);
    ASSERT_TRUE(until([&] { return page->states()->state() == QStringLiteral("empty"); }));
    EXPECT_TRUE(showsText(page->states(), QStringLiteral("此分类下无笔记")));
    EXPECT_EQ(page->states()->findChild<CategoryPathWidget *>(), nullptr);
}

// The path header shows the chain from the root to the selected category and its children;
// "全部分类" selects the inbox in the view kind `all`; "排序" only says it is not supported and
// "成员" asks a signed-out user to sign in.
TEST_F(ListsUiTest, PathHeaderFollowsTheSelection)
{
    const auto category = [](const QString &id, const QString &parent) {
        CategoryEntity e;
        e.categoryIndexId = id;
        e.parentIndexId = parent;
        e.title = id;
        e.userId = -1;
        e.syncState = 1;
        drive(CategoryDao::instance().insert(e, true));
        return e;
    };
    category("A", QString());
    category("B", "A");
    const CategoryEntity cc = category("C", "B");
    category("D", "C");
    c().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    c().read(currentCategoryIndexIdProvider).setShowCategoryId("C");

    CategoryPathWidget *header = show<CategoryPathWidget>();
    const QStringList chain { "全部分类", ">", "A", ">", "B", ">", "C", "[D]" };
    ASSERT_TRUE(until([&] { return header->shownTexts() == chain; })) << header->shownTexts().join(u' ').toStdString();

    CategoryPathWidget::selectPathItem(CategoryEntity { .categoryIndexId = "all" });
    EXPECT_EQ(c().read(currentShowWhatProvider).value(), TaskPageShowWhat::all);
    ASSERT_TRUE(until([&] { return header->shownTexts() == QStringList({ "全部分类", "[收集箱]", "[A]" }); }))
        << header->shownTexts().join(u' ').toStdString();
    CategoryPathWidget::selectSubItem(CategoryEntity {});
    ASSERT_TRUE(until([&] { return header->shownTexts() == QStringList({ "全部分类", ">", "收集箱", "[A]" }); }))
        << header->shownTexts().join(u' ').toStdString();

    header->runMenuEntry(QStringLiteral("排序"), cc);
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("PC端暂未支持"));
    header->runMenuEntry(QStringLiteral("成员"), cc);
    ModalLayer *layer = ModalHost::of(header)->topLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(showsText(layer, QStringLiteral("需要登录")));
}

// A note pinned or unpinned elsewhere fades its pin mark in or out over 500 ms; a memo day folded
// turns its title's arrow over 300 ms.
TEST_F(ListsUiTest, NotePinFadesAndMemoTitleArrowsTurn)
{
    put(item("n", 3, "笔记"));
    NotePage *notes = show<NotePage>();
    ASSERT_TRUE(until([&] { return notes->states()->state() == QStringLiteral("list"); }));
    const MemoNoteRowDelegate *rows = notes->listView()->rowDelegate();
    notes->listView()->grab();
    EXPECT_FALSE(rows->pinFades().isRunning());
    Todo pinned = stored("n");
    pinned.top = 1;
    drive(CoreDataDao::instance().update(pinned, true));
    ASSERT_TRUE(until([&] {
        notes->listView()->grab();
        return rows->pinFades().isAnimating(QStringLiteral("n"));
    }));
    EXPECT_EQ(rows->pinFades().durationMs(), 500);
    clock->advance(500);
    EXPECT_FALSE(rows->pinFades().isAnimating(QStringLiteral("n")));
    EXPECT_DOUBLE_EQ(rows->pinFades().progress(QStringLiteral("n")), 1.0);

    put(item("m", 2, "小记"));
    MemoPage *memos = show<MemoPage>();
    ASSERT_TRUE(until([&] { return memos->states()->state() == QStringLiteral("list"); }));
    const MemoNoteRowDelegate *memoRows = memos->listView()->rowDelegate();
    memos->listView()->grab();
    const QString day = memos->listView()->sectionModel()->sections()[0].key;
    memos->listView()->activateRow(0);
    memos->listView()->grab();
    EXPECT_TRUE(memoRows->titleArrows().isAnimating(day));
    EXPECT_EQ(memoRows->titleArrows().durationMs(), 300);
    clock->advance(300);
    EXPECT_FALSE(memoRows->titleArrows().isAnimating(day));
}

} // namespace
} // namespace tarnwick::test
