#include "../../core/lists/ListRowsSupport.h"
#include "../../core/shell/ShellTestSupport.h"
#include "CountingPlayer.h"

#include "common/Drive.h"
#include "common/RowCorners.h"
#include "common/TestEnvironment.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/categories/TagService.h"
#include "core/categories/SharedCategoryMembersCacheNotifier.h"
#include "core/db/CategoryDao.h"
#include "core/db/CoreDataDao.h"
#include "core/shell/PackageUtil.h"
#include "core/shell/PageIndex.h"
#include "core/shell/ThemeInfo.h"
#include "core/db/DBHelper.h"
#include "core/db/InitData.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/entry/InputModeNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/lists/ListState.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskRowsModel.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/toolkit/MediaUtil.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/entry/TagPathSubItem.h"
#include "ui/entry/TagPathWidget.h"
#include "ui/lists/ListMainPage.h"
#include "ui/lists/NotePage.h"
#include "ui/lists/QuadrantPage.h"
#include "ui/lists/TaskFourQuadrantsWidget.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"
#include "ui/toolkit/AssignedToChip.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/SimpleToggleSwitch.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/FakeClock.h"
#include "core/lists/TaskRowsModel.h"

#include <QApplication>
#include <QPainter>
#include <QVariantAnimation>
#include <QDir>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTest>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

Todo task(const QString &id, qint64 trend = 0, QDate date = {})
{
    return storedTask(id, date, trend);
}

// A task database, the list views in a shown window, and the sounds and toasts they asked for.
class ListViewsTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        MediaUtil::setPlayerFactory([this] { return std::make_unique<CountingPlayer>(sounds); });
        ToastUtil::setSink([this](ToastType, const QString &text) { toasts.append(text); });
        globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
        window.resize(1200, 800);
    }
    void TearDown() override
    {
        delete content;
        QApplication::processEvents();
        MediaUtil::setPlayerFactory({});
        ToastUtil::setSink({});
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ShellFixture::TearDown();
    }
    static void put(const Todo &t) { drive(CoreDataDao::instance().insert(t, false)); }
    static Todo stored(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id)).value_or(Todo {});
    }
    template <typename W> W *show(W *widget)
    {
        content = widget;
        widget->setParent(&window);
        widget->resize(window.size());
        window.show();
        QApplication::processEvents();
        return widget;
    }
    // The ids of the task rows, in order.
    static QStringList taskIds(const TaskListModel &m)
    {
        QStringList ids;
        for (int r = 0; r < m.rowCount(); ++r) {
            if (const TodoWithCategory *t = m.taskAt(r)) {
                ids.append(t->todo.todoIndexId);
            }
        }
        return ids;
    }
    static QPoint boxCenter(TaskListWidget *w, int row)
    {
        QListView *view = w->list()->rowsView();
        const QModelIndex index = w->model()->index(row);
        return TaskRowPainter::boxRect(view->visualRect(index), w->delegate()->options(), w->delegate()->stateOf(index))
            .center();
    }

    QWidget window;
    QPointer<QWidget> content;
    QStringList sounds;
    QStringList toasts;
};

} // namespace

// From its row a task is opened, completed with the finish sound (shown completed at once, then
// regrouped) and moved by the row actions, all in manual order.
TEST_F(ListViewsTest, RowsOpenCompleteAndMove)
{
    globalProviderContainer().read(todoSettingProvider).saveOrderType(static_cast<qint64>(TodoListSortMode::manual));
    put(task("A", 1000));
    put(task("B", 2000));
    put(task("C", 3000));
    auto *w = show(new TaskListWidget);
    TaskListModel &m = *w->model();
    ASSERT_TRUE(processEventsUntil([&] { return taskIds(m) == QStringList({ "A", "B", "C" }); }));
    EXPECT_EQ(w->page(), 3);
    QListView *view = w->list()->rowsView();

    // A click on the row body opens the task in the task page.
    const int rowA = m.rowOfKey(QStringLiteral("A"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m.index(rowA)).center() + QPoint(80, 0));
    auto &c = globalProviderContainer();
    EXPECT_EQ(c.read(currentTodoIndexIdProvider).value(), QStringLiteral("A"));
    EXPECT_EQ(c.read(currentDetailTypeProvider).value(), static_cast<qint64>(CoreDataType::todo));

    // Move up on C puts it before B at once; the stored order follows.
    ASSERT_TRUE(w->list()->triggerReorder(m.rowOfKey(QStringLiteral("C")), ReorderAction::up));
    EXPECT_EQ(taskIds(m), (QStringList { "A", "C", "B" }));
    ASSERT_TRUE(processEventsUntil([&] { return m.optimisticOrder().isEmpty(); }));
    EXPECT_LT(stored(QStringLiteral("C")).trend, stored(QStringLiteral("B")).trend);
    // Move up on the first open task is refused: it would leave its group.
    w->list()->triggerReorder(m.rowOfKey(QStringLiteral("A")), ReorderAction::up);
    EXPECT_EQ(toasts.last(), QStringLiteral("不能拖动到置顶区域"));

    // The box completes: the row is drawn completed at once, the sound plays, the list regroups.
    const int rowB = m.rowOfKey(QStringLiteral("B"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boxCenter(w, rowB));
    EXPECT_EQ(m.taskAt(rowB)->todo.complete, 1);
    EXPECT_EQ(sounds, QStringList { MediaUtil::kThingsFinish });
    EXPECT_TRUE(processEventsUntil([&] {
        const TodoListGroup *g = m.groupAt(m.rowOfKey(QStringLiteral("B")));
        return g && g->key == QStringLiteral("task_group_title_completed");
    }));
    EXPECT_EQ(stored(QStringLiteral("B")).complete, 1);

    // Collapsing a group hides its rows; the title row stays.
    const int completedTitle = m.rowOfKey(QStringLiteral("group:task_group_title_completed"));
    const QRect titleRect = view->visualRect(m.index(completedTitle));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(titleRect.right() - 20, titleRect.bottom() - 20));
    EXPECT_EQ(m.rowOfKey(QStringLiteral("B")), -1);
    EXPECT_NE(m.rowOfKey(QStringLiteral("group:task_group_title_completed")), -1);
}

// The arrow of a task with sub-tasks shows them indented under it and hides them again at once,
// storing the flag each time; the arrow turns, the sub-rows open the sub-task, Right and Left do
// what the arrow does.
TEST_F(ListViewsTest, ArrowShowsAndHidesSubTasks)
{
    put(task("P", 2000));
    for (const char *id : { "s2", "s1" }) {
        Todo sub = task(QString::fromLatin1(id));
        sub.parentIndexId = QStringLiteral("P");
        put(sub);
    }
    auto *w = show(new TaskListWidget);
    TaskListModel &m = *w->model();
    ASSERT_TRUE(processEventsUntil([&] { return taskIds(m) == QStringList { "P" }; }));
    QListView *view = w->list()->rowsView();
    const auto arrowOf = [&](int row) {
        const QModelIndex index = m.index(row);
        return TaskRowPainter::expandRect(view->visualRect(index), *m.taskAt(row), w->delegate()->options(),
            w->delegate()->stateOf(index));
    };
    const int p = m.rowOfKey(QStringLiteral("P"));
    ASSERT_FALSE(arrowOf(p).isEmpty());
    EXPECT_FALSE(w->delegate()->stateOf(m.index(p)).expanded);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrowOf(p).center());
    EXPECT_TRUE(w->delegate()->stateOf(m.index(p)).expanded);
    ASSERT_TRUE(processEventsUntil([&] { return taskIds(m) == QStringList({ "P", "s1", "s2" }); }));
    EXPECT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("P")).expanded == 1; }));
    const QModelIndex s1 = m.index(m.rowOfKey(QStringLiteral("P")) + 1);
    EXPECT_EQ(w->delegate()->stateOf(s1).level, 1);
    EXPECT_EQ(w->delegate()->stateOf(m.index(m.rowOfKey(QStringLiteral("P")))).subCount, 2);
    // The sub-row's box sits one level further in.
    EXPECT_EQ(TaskRowPainter::boxRect(view->visualRect(s1), w->delegate()->options(), w->delegate()->stateOf(s1)).left(),
        view->visualRect(s1).left() + 4 + TaskRowPainter::kLevelIndent);
    view->grab().save(QDir::temp().filePath(QStringLiteral("rows17-subtasks.png")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(s1).center() + QPoint(40, 0));
    EXPECT_EQ(globalProviderContainer().read(currentTodoIndexIdProvider).value(), QStringLiteral("s1"));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, arrowOf(m.rowOfKey(QStringLiteral("P"))).center());
    EXPECT_EQ(taskIds(m), QStringList { "P" });
    EXPECT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("P")).expanded == 0; }));

    view->setCurrentIndex(m.index(m.rowOfKey(QStringLiteral("P"))));
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(processEventsUntil([&] { return taskIds(m) == QStringList({ "P", "s1", "s2" }); }));
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(taskIds(m), QStringList { "P" });
}

// The tab switch selects the page and the entry kind; the tab and the task display mode come
// back after a restart.
TEST_F(ListViewsTest, TabsAndModesSurviveARestart)
{
    auto *page = show(new ListMainPage);
    auto &c = globalProviderContainer();
    EXPECT_EQ(page->pages()->index(), 0);
    SimpleToggleSwitch *tabs = page->tabSwitch();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(60 + 30, tabs->height() / 2));
    EXPECT_EQ(c.read(listTabIndexProvider).value(), 1);
    EXPECT_EQ(page->pages()->index(), 1);
    EXPECT_EQ(c.read(inputModeProvider).value(), static_cast<qint64>(CoreDataType::memo));
    EXPECT_TRUE(page->banner()->isVisible());
    c.read(taskShowModeProvider).setMode(1);

    delete content;
    restart();
    {
        ScopedProviderContainer fresh;
        EXPECT_EQ(globalProviderContainer().read(listTabIndexProvider).value(), 1);
        EXPECT_EQ(globalProviderContainer().read(taskShowModeProvider).value(), 1);
        globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
        globalProviderContainer().read(listTabIndexProvider).setTabIndex(0);
        auto *again = show(new ListMainPage);
        EXPECT_EQ(again->pages()->index(), 0);
        auto *taskPage = again->pages()->page(0)->findChild<TaskFourQuadrantsWidget *>();
        EXPECT_NE(taskPage, nullptr);
        delete content;
        QApplication::processEvents();
    }
}

// Each quadrant card lists its own tasks (its motto when empty); "+" presets the entry for the
// quadrant as a top-level task; the quadrant page of a number outside 1..4 is quadrant 1.
TEST_F(ListViewsTest, QuadrantsListAndPreset)
{
    put(task("urgentOnly", 0, QDate(2025, 3, 9)));
    Todo important = task("importantLater");
    important.importantLevel = 2;
    put(important);
    Todo both = task("both", 0, QDate(2025, 3, 9));
    both.importantLevel = 1;
    put(both);
    auto *w = show(new TaskFourQuadrantsWidget);
    ASSERT_TRUE(processEventsUntil([&] { return w->card(1)->model()->tasks().size() == 1; }));
    EXPECT_EQ(w->card(1)->model()->tasks().first().todo.todoIndexId, QStringLiteral("both"));
    EXPECT_EQ(w->card(2)->model()->tasks().first().todo.todoIndexId, QStringLiteral("importantLater"));
    EXPECT_EQ(w->card(3)->model()->tasks().first().todo.todoIndexId, QStringLiteral("urgentOnly"));
    EXPECT_EQ(w->card(4)->page(), 2);

    auto &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    entry.setParentIndexId(QStringLiteral("both"));
    w->card(2)->addTask();
    EXPECT_EQ(entry.value().importantLevel, 1);
    EXPECT_EQ(entry.value().dateYear, 0);
    EXPECT_TRUE(entry.value().parentIndexId.isEmpty());

    QuadrantPage page(7, QStringLiteral("象限页面"), QString());
    EXPECT_EQ(page.quadrant(), 1);
    page.handleAddTask();
    EXPECT_EQ(entry.value().importantLevel, 1);
    EXPECT_EQ(entry.value().dateDay, 9);
}

// A quadrant card's header is one tap target with ink: tinted under the pointer and more while
// held down, within the card's rounded top; the pointing hand shows over it and not over the
// rows; it opens the quadrant's page only when the press and the release are both on it.
TEST_F(ListViewsTest, QuadrantHeaderIsOneTapTargetWithInk)
{
    Todo t = task("A", 0, QDate(2025, 3, 9));
    t.importantLevel = 1;
    put(t);
    auto *nav = new Navigator(RouteTable::routes(), &window);
    nav->setGeometry(window.rect());
    PackageUtil::setGlobalContext(nav);
    auto *w = show(new TaskFourQuadrantsWidget);
    w->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QuadrantWidget *card = w->card(1);
    ASSERT_TRUE(processEventsUntil([&] { return card->page() == 3; }));
    QWindow *screen = window.windowHandle();
    // Points in the window: the header's free middle, its top-left corner, the first row.
    const QPoint origin = card->mapTo(&window, QPoint(0, 0));
    const QPoint header = origin + QPoint(card->width() / 2, 22);
    QListView *rows = card->list()->rowsView();
    const QPoint row = rows->viewport()->mapTo(&window, rows->visualRect(rows->model()->index(0, 0)).center());
    const auto cursorAt = [&](QPoint at) {
        QWidget *under = window.childAt(at);
        return (under ? under : &window)->cursor().shape();
    };
    EXPECT_EQ(cursorAt(header), Qt::PointingHandCursor);
    EXPECT_EQ(cursorAt(row), Qt::ArrowCursor);

    const auto pixel = [&](QPoint at) {
        QApplication::processEvents();
        return window.grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    };
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QPoint corner = origin + QPoint(1, 1);
    QTest::mouseMove(screen, row);
    const QColor rest = pixel(header);
    const QColor restCorner = pixel(corner);
    QTest::mouseMove(screen, header);
    const QColor hovered = pixel(header);
    QTest::mousePress(screen, Qt::LeftButton, {}, header);
    const QColor pressed = pixel(header);
    EXPECT_GT(distance(hovered, rest), 0) << "no tint under the pointer";
    EXPECT_GT(distance(pressed, rest), distance(hovered, rest)) << "no stronger tint while held";
    EXPECT_EQ(pixel(corner), restCorner) << "the tint spills out of the card's rounded corner";
    const auto pageShown = [&] {
        const QuadrantPage *page = window.findChild<QuadrantPage *>();
        return page && page->isVisible();
    };
    // A press that began on the header, released away from it: nothing opens.
    QTest::mouseMove(screen, row);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, row);
    QApplication::processEvents();
    EXPECT_FALSE(pageShown()) << "opened by a release off the header";
    // A press that began on a row, or in an empty card's body, released over the card's
    // header: nothing opens.
    QuadrantWidget *empty = w->card(4);
    ASSERT_EQ(empty->page(), 2);
    const struct
    {
        const char *began;
        QPoint from;
        QPoint to;
    } presses[] = {
        { "on a row", row, header },
        { "in an empty card's body", empty->mapTo(&window, empty->rect().center()),
            empty->mapTo(&window, QPoint(empty->width() / 2, 22)) },
    };
    for (const auto &press : presses) {
        QTest::mousePress(screen, Qt::LeftButton, {}, press.from);
        QTest::mouseMove(screen, press.to);
        QTest::mouseRelease(screen, Qt::LeftButton, {}, press.to);
        QApplication::processEvents();
        EXPECT_FALSE(pageShown()) << "opened by a press that began " << press.began;
    }
    // Pressed and released on the header: the quadrant's page.
    QTest::mousePress(screen, Qt::LeftButton, {}, header);
    QTest::mouseRelease(screen, Qt::LeftButton, {}, header);
    EXPECT_TRUE(processEventsUntil(pageShown));
    PackageUtil::setGlobalContext(nullptr);
}

// The quadrant page of a fresh profile's fourth quadrant, opened from its card at 800 × 600 (a
// dialog over the window): every row is as high as what it paints at the width it shows, so no
// chip runs into the next row, light and dark.
TEST_F(ListViewsTest, QuadrantPageRowsHoldWhatTheyShow)
{
    drive(InitData::init());
    window.resize(800, 600);
    auto *nav = new Navigator(RouteTable::routes(), &window);
    nav->setGeometry(window.rect());
    PackageUtil::setGlobalContext(nav);
    auto *quadrants = show(new TaskFourQuadrantsWidget);
    ASSERT_TRUE(processEventsUntil([&] { return quadrants->card(4)->model()->tasks().size() == 3; }));
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, 0 }, dark));
        quadrants->card(4)->openQuadrantPage();
        auto *page = window.findChild<QuadrantPage *>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return page->page() == 3; }));
        QApplication::processEvents();
        QListView *rows = page->findChild<ProxyDropableReorderableListView *>()->rowsView();
        auto *delegate = qobject_cast<TaskItemDelegate *>(rows->itemDelegate());
        for (int r = 0; r < rows->model()->rowCount(); ++r) {
            const QModelIndex index = rows->model()->index(r, 0);
            const TodoWithCategory *t = page->model()->taskAt(r);
            ASSERT_NE(t, nullptr);
            SCOPED_TRACE(t->todo.title.toStdString());
            // The row as it shows: no wider than the list's viewport.
            const QRect row = rows->visualRect(index) & QRect(0, -100000, rows->viewport()->width(), 200000);
            const QList<QRect> chips = TaskRowPainter::chipRects(row, *t, delegate->optionsAt(index),
                delegate->stateOf(index), TaskRowPainter::ContentSettings::current());
            ASSERT_FALSE(chips.isEmpty());
            for (const QRect &chip : chips) {
                EXPECT_LT(chip.bottom(), row.bottom()) << "a chip cut by the next row";
                EXPECT_LE(chip.right(), row.right());
            }
        }
        const QPointer<QuadrantPage> open(page);
        ModalHost::of(page)->topLayer()->dismiss();
        ASSERT_TRUE(processEventsUntil([&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !open;
        }));
    }
    ToolkitTheme::setDataForTests(std::nullopt);
    PackageUtil::setGlobalContext(nullptr);
}

// The quadrant page's rows stand square at every corner, its last row too, in both modes; the
// task list's last row of a day rounds the card's bottom corners.
TEST_F(ListViewsTest, QuadrantPageRowsAreSquare)
{
    for (const char *id : { "A", "B" }) {
        Todo t = task(QString::fromLatin1(id), 0, QDate(2025, 3, 9));
        t.importantLevel = 1;
        put(t);
    }
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
        QStringList lastRowCorners;
    } views[] = {
        { "quadrant page", [] { return new QuadrantPage(1, QStringLiteral("重要且紧急"), QStringLiteral("立刻去做")); },
            {} },
        { "task list", [] { return new TaskListWidget; }, { "bottom-right", "bottom-left" } },
    };
    for (const bool dark : { false, true }) {
        ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, 0 }, dark));
        for (const auto &v : views) {
            SCOPED_TRACE(testing::Message() << v.name << (dark ? " dark" : " light"));
            delete content;
            show(v.make())->show();
            ProxyDropableReorderableListView *list = nullptr;
            ASSERT_TRUE(processEventsUntil([&] {
                for (auto *shown : content->findChildren<ProxyDropableReorderableListView *>()) {
                    list = shown->isVisible() ? shown : list;
                }
                return list != nullptr;
            }));
            QAbstractItemModel *model = list->rowsView()->model();
            const auto taskRows = [&] {
                QList<int> rows;
                for (int r = 0; r < model->rowCount(); ++r) {
                    if (!TaskItemDelegate::isTitleRow(model->index(r, 0))) {
                        rows.append(r);
                    }
                }
                return rows;
            };
            ASSERT_TRUE(processEventsUntil([&] { return taskRows().size() == 2; }));
            QApplication::processEvents();
            const QImage picture = window.grab().toImage();
            for (const int r : taskRows()) {
                const QRect rect = list->rowsView()->visualRect(model->index(r, 0));
                const QRect shown(list->rowsView()->viewport()->mapTo(&window, rect.topLeft()), rect.size());
                const QStringList expected = r == taskRows().last() ? v.lastRowCorners : QStringList {};
                EXPECT_EQ(roundedCorners(picture, shown).join(u' ').toStdString(), expected.join(u' ').toStdString())
                    << "rounded corners of row " << r;
            }
        }
    }
    ToolkitTheme::setDataForTests(std::nullopt);
}

// On a compact window the quadrants are pages as wide as the view, from the first layout and
// after every resize; a swipe comes to rest on a page, and the page shown stays shown through
// resizes and rebuilds.
TEST_F(ListViewsTest, CompactQuadrantsArePagesThatSnap)
{
    window.resize(480, 480);
    // Built inside the compact window, as the task tab builds it.
    auto *w = new TaskFourQuadrantsWidget(&window);
    content = w;
    w->resize(window.size());
    window.show();
    // The page view: the scroll area whose strip holds the four cards, its pages left to right.
    const auto pager = [w]() -> QScrollArea * {
        for (QScrollArea *area : w->findChildren<QScrollArea *>()) {
            if (area->widget() && area->widget()->findChildren<QuadrantWidget *>().size() == 4) {
                return area;
            }
        }
        return nullptr;
    };
    const auto pageWidths = [&] {
        QList<QWidget *> pages = pager()->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        std::sort(pages.begin(), pages.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        QStringList widths;
        for (QWidget *page : pages) {
            widths << QString::number(page->width()) + QLatin1Char('@') + QString::number(page->x());
        }
        return widths.join(u' ');
    };
    const auto scrolled = [&] { return pager()->horizontalScrollBar()->value(); };
    // Every page as wide as the view, side by side, the view showing page `page`.
    const auto expectPages = [&](int width, int page, const char *when) {
        const QString wanted
            = QStringLiteral("%1@0 %1@%2 %1@%3 %1@%4").arg(width).arg(width).arg(2 * width).arg(3 * width);
        EXPECT_TRUE(processEventsUntil([&] {
            return pager() && pager()->viewport()->width() == width && pageWidths() == wanted
                && scrolled() == page * width;
        })) << when << ": pages " << pageWidths().toStdString() << " in a view "
            << pager()->viewport()->width() << " wide, scrolled to " << scrolled();
    };
    ASSERT_TRUE(processEventsUntil([&] { return pager() && pager()->width() == 480; }));
    expectPages(480, 0, "opened");

    // A slow drag of a little over half a page, let go: the view comes to rest on a page.
    QScroller *scroller = QScroller::scroller(pager()->viewport());
    qint64 t = 1000;
    scroller->handleInput(QScroller::InputPress, QPointF(400, 200), t);
    for (int x = 380; x >= 120; x -= 20) {
        t += 40;
        scroller->handleInput(QScroller::InputMove, QPointF(x, 200), t);
    }
    // The scroller moves the content on its own frame ticks.
    ASSERT_TRUE(processEventsUntil([&] { return scrolled() > 200; }));
    scroller->handleInput(QScroller::InputRelease, QPointF(120, 200), t + 40);
    ASSERT_TRUE(processEventsUntil([&] { return scroller->state() == QScroller::Inactive; }));
    EXPECT_EQ(scrolled() % 480, 0) << "came to rest at " << scrolled();
    const int landed = qRound(scrolled() / 480.0);
    EXPECT_GE(landed, 1);

    for (const QSize size : { QSize(420, 470), QSize(490, 400) }) {
        window.resize(size);
        w->resize(size);
        expectPages(size.width(), landed, "resized");
    }
    const QPointer<QScrollArea> before = pager();
    globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::time);
    ASSERT_TRUE(processEventsUntil([&] { return !before && pager(); }));
    expectPages(490, landed, "built again");
}

// A quadrant's sub-task row makes room for its parent's title once the title has arrived: the
// rows are laid out again, so the line is not drawn over the next row or cut off at the end.
TEST_F(ListViewsTest, QuadrantRowsMakeRoomForTheParentsTitle)
{
    Todo parent = task("parent", 0, QDate(2025, 3, 9));
    parent.importantLevel = 1;
    put(parent);
    Todo child = task("child", 1, QDate(2025, 3, 9));
    child.importantLevel = 1;
    child.parentIndexId = QStringLiteral("parent");
    put(child);
    auto *w = show(new TaskFourQuadrantsWidget);
    ASSERT_TRUE(processEventsUntil([&] { return w->card(1)->model()->tasks().size() == 2; }));
    QListView *rows = w->card(1)->list()->rowsView();
    const auto rowOf = [&](const QString &id) {
        for (int r = 0; r < rows->model()->rowCount(); ++r) {
            const QModelIndex i = rows->model()->index(r, 0);
            if (i.data(Qt::DisplayRole).toString() == id) {
                return i;
            }
        }
        return QModelIndex();
    };
    ASSERT_TRUE(rowOf(QStringLiteral("child")).isValid());
    EXPECT_TRUE(processEventsUntil([&] {
        return rows->visualRect(rowOf(QStringLiteral("child"))).height()
            > rows->visualRect(rowOf(QStringLiteral("parent"))).height();
    })) << "the sub-task's row never made room for its parent's title";
    const auto laidOut = [&] {
        return rows->visualRect(rowOf(QStringLiteral("parent"))).height()
            + rows->visualRect(rowOf(QStringLiteral("child"))).height();
    };
    EXPECT_TRUE(processEventsUntil([&] { return rows->height() == laidOut(); }, 2000))
        << "the list is " << rows->height() << " high for rows " << laidOut() << " high";
}

// The parent titles that one layout asks for arrive together: the list is told once, when the
// last look-up has answered, instead of once per parent (each telling lays out the whole list).
TEST_F(ListViewsTest, ParentTitlesArriveInOneChange)
{
    for (int i = 0; i < 5; ++i) {
        Todo parent;
        parent.todoIndexId = QStringLiteral("p%1").arg(i);
        parent.title = QStringLiteral("上级%1").arg(i);
        put(parent);
    }
    ParentTitleCache cache;
    int changes = 0;
    QObject::connect(&cache, &ParentTitleCache::changed, [&changes] { ++changes; });
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cache.titleOf(QStringLiteral("p%1").arg(i)), QString());
    }
    EXPECT_EQ(cache.titleOf(QStringLiteral("missing")), QString());
    ASSERT_TRUE(QTest::qWaitFor([&cache] { return !cache.titleOf(QStringLiteral("p4")).isEmpty(); }, 10000));
    // A second change would come from a look-up still queued: let every one answer first.
    settleStores();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cache.titleOf(QStringLiteral("p0")), QStringLiteral("上级0"));
}

// Under a category filter the rows show no category chip and are laid out without its line; under
// any other filter they show it again.
TEST_F(ListViewsTest, CategoryChipFollowsTheFilterKind)
{
    put(task("A"));
    auto &c = globalProviderContainer();
    c.read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
    auto *w = show(new TaskListWidget);
    TaskListModel &m = *w->model();
    QListView *view = w->list()->rowsView();
    const auto rowHeight = [&] {
        const int row = m.rowOfKey(QStringLiteral("A"));
        return row < 0 ? -1 : view->visualRect(m.index(row)).height();
    };
    ASSERT_TRUE(processEventsUntil([&] { return rowHeight() > 0; }));
    const int withChip = rowHeight();
    EXPECT_TRUE(w->delegate()->optionsAt(m.index(m.rowOfKey(QStringLiteral("A")))).showCategory);

    c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    ASSERT_TRUE(processEventsUntil([&] { return rowHeight() > 0 && rowHeight() < withChip; }))
        << rowHeight() << " " << withChip;
    EXPECT_FALSE(w->delegate()->optionsAt(m.index(m.rowOfKey(QStringLiteral("A")))).showCategory);

    c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
    ASSERT_TRUE(processEventsUntil([&] { return rowHeight() == withChip; })) << rowHeight() << " " << withChip;
    EXPECT_TRUE(w->delegate()->optionsAt(m.index(m.rowOfKey(QStringLiteral("A")))).showCategory);
}

// A row is measured without formatting its date: the date line counts exactly when the painted
// date text is not empty (no date, an impossible date, a period ending on an impossible day,
// an undated time in a list without dates).
TEST_F(ListViewsTest, RowHeightCountsTheDateLineExactlyWhenADateIsShown)
{
    const TaskRowPainter::ContentSettings settings = TaskRowPainter::ContentSettings::current();
    TaskItemOptions noDates;
    noDates.showDate = false;
    const auto withDate = [](int y, int m, int d) {
        Todo t;
        t.title = QStringLiteral("行");
        t.dateYear = y;
        t.dateMonth = m;
        t.dateDay = d;
        return t;
    };
    Todo period = withDate(2026, 12, 1);
    period.isPeriod = 1;
    period.dateYear2 = 2026;
    period.dateMonth2 = 2;
    period.dateDay2 = 30;
    Todo goodPeriod = period;
    goodPeriod.dateMonth2 = 12;
    goodPeriod.dateDay2 = 3;
    Todo timed = withDate(2026, 12, 1);
    timed.timeHour = 9;
    const struct
    {
        Todo todo;
        TaskItemOptions options;
    } cases[] = { { Todo { .title = QStringLiteral("行") }, {} }, { withDate(2026, 2, 30), {} },
        { withDate(2026, 12, 1), {} }, { period, {} }, { goodPeriod, {} }, { withDate(2026, 12, 1), noDates },
        { timed, noDates } };
    const int undated = TaskRowPainter::taskRowHeight(
        TodoWithCategory { .todo = cases[0].todo }, {}, TaskRowPainter::RowState {}, settings, 600);
    for (const auto &c : cases) {
        const TodoWithCategory item { .todo = c.todo };
        const bool dateShown = !TaskRowPainter::dateText(c.todo, c.options, settings.timeDisplayMode).isEmpty();
        const int h = TaskRowPainter::taskRowHeight(item, c.options, TaskRowPainter::RowState {}, settings, 600);
        EXPECT_EQ(h > undated, dateShown) << c.todo.dateMonth << "/" << c.todo.dateDay << " period " << c.todo.isPeriod;
    }
}

// The content's own line breaks end its lines: a row of three short paragraphs shows two lines
// (the second cut), not one line running them together, and measures as tall as it shows.
TEST_F(ListViewsTest, ContentLinesBreakAtTheTextsLineBreaks)
{
    TaskRowPainter::ContentSettings settings = TaskRowPainter::ContentSettings::current();
    settings.showContent = true;
    settings.contentMaxLines = 2;
    const auto withContent = [](const char *delta) {
        return TodoWithCategory { .todo = Todo { .title = QStringLiteral("行"), .content = QString::fromUtf8(delta) } };
    };
    const TodoWithCategory oneLine = withContent(R"([{"insert":"第一行\n"}])");
    const TodoWithCategory threeLines = withContent(R"([{"insert":"第一行\n第二行\n第三行\n"}])");
    ASSERT_EQ(TaskRowPainter::plainContent(threeLines.todo), QStringLiteral("第一行\n第二行\n第三行"));
    const TodoWithCategory twoLines = withContent(R"([{"insert":"第一行\n第二行\n"}])");
    const auto height = [&](const TodoWithCategory &item) {
        return TaskRowPainter::taskRowHeight(item, {}, TaskRowPainter::RowState {}, settings, 600);
    };
    EXPECT_GT(height(threeLines), height(oneLine)) << "the paragraphs were laid out as one line";
    EXPECT_EQ(height(threeLines), height(twoLines)) << "two content lines, the second holding the rest";
    settings.contentMaxLines = 1;
    EXPECT_EQ(height(threeLines), height(oneLine));
}

// A tag chosen in the side panel heads the task list, the four quadrants, the quadrant page and
// the note tab with every live tag as a chip, the chosen one outlined; also above an empty list.
// A compact window leaves the header out, except on the quadrant page; `assignedToMe` has none.
TEST_F(ListViewsTest, ChosenTagHeadsEveryListView)
{
    auto &c = globalProviderContainer();
    Todo tagged = task(QStringLiteral("A"));
    tagged.importantLevel = 2;
    drive(c.read(coreDataOperationsProvider).insertWithTagStringList(tagged, { QStringLiteral("会议") }));
    Todo note = task(QStringLiteral("N"));
    note.type = 3;
    drive(c.read(coreDataOperationsProvider).insertWithTagStringList(note, { QStringLiteral("会议") }));
    const QString empty
        = drive(TagService::instance().insert(Tag { .title = QStringLiteral("购物") })).value_or(Tag {}).tagIndexId;
    const QList<Tag> tags = drive(TagService::instance().queryTagListWithSearchText(QString()));
    ASSERT_EQ(tags.size(), 2);
    const QString meeting = tags.at(0).title == QStringLiteral("会议") ? tags.at(0).tagIndexId : tags.at(1).tagIndexId;

    const std::function<QWidget *()> views[] = {
        [] { return new TaskListWidget; },
        [] { return new TaskFourQuadrantsWidget; },
        [] { return new QuadrantPage(1, QStringLiteral("重要且紧急"), QStringLiteral("立刻去做")); },
        [] { return new NotePage; },
    };
    // The chips of the visible tag path, "*" after the outlined one; empty when none is shown.
    const auto shownChips = [&] {
        QStringList chips;
        for (TagPathWidget *path : content->findChildren<TagPathWidget *>()) {
            if (!path->isVisibleTo(&window)) {
                continue;
            }
            for (TagPathSubItem *chip : path->findChildren<TagPathSubItem *>()) {
                chips.append(chip->text() + (chip->isSelectedTag() ? QStringLiteral("*") : QString()));
            }
        }
        chips.sort();
        return chips;
    };
    const struct
    {
        QString tagId;
        TaskPageShowWhat kind;
        QSize size;
        QStringList chips[4];
    } cases[] = {
        { meeting, TaskPageShowWhat::tag, QSize(1200, 800),
            { { "会议*", "购物" }, { "会议*", "购物" }, { "会议*", "购物" }, { "会议*", "购物" } } },
        { empty, TaskPageShowWhat::tag, QSize(1200, 800),
            { { "会议", "购物*" }, { "会议", "购物*" }, { "会议", "购物*" }, { "会议", "购物*" } } },
        { meeting, TaskPageShowWhat::tag, QSize(450, 450), { {}, {}, { "会议*", "购物" }, {} } },
        { meeting, TaskPageShowWhat::assignedToMe, QSize(1200, 800), { {}, {}, {}, {} } },
    };
    for (const auto &k : cases) {
        c.read(currentTagIndexIdProvider).setShowTagIndexId(k.tagId);
        c.read(currentShowWhatProvider).setShowWhat(k.kind);
        window.resize(k.size);
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE(testing::Message() << "view " << v << " tag " << (k.tagId == empty ? "empty" : "meeting")
                                            << " kind " << int(k.kind) << " width " << k.size.width());
            delete content;
            show(views[v]())->show();
            EXPECT_TRUE(processEventsUntil([&] { return shownChips() == k.chips[v]; }))
                << shownChips().join(u',').toStdString();
            if (TagPathWidget *path = content->findChild<TagPathWidget *>(); path && !k.chips[v].isEmpty()) {
                // The header stands in view, with room for its chips.
                EXPECT_GE(path->height(), TagPathSubItem::chipSize(QStringLiteral("会议")).height());
            }
        }
    }
}

// An assigned task's row names its assignee in the members' chip, "@" and the id until the
// members of its shared category have arrived; the chips wrap 4 apart in both directions and the
// row grows with them, so no tag stands past the row's edge.
TEST_F(ListViewsTest, RowChipsNameTheAssigneeAndWrap)
{
    auto &c = globalProviderContainer();
    for (const auto &[id, parent] : { std::pair { "root", "" }, std::pair { "team", "root" } }) {
        CategoryEntity category;
        category.categoryIndexId = QString::fromLatin1(id);
        category.parentIndexId = QString::fromLatin1(parent);
        category.title = QStringLiteral("团队");
        category.userId = -1;
        drive(CategoryDao::instance().insert(category, true));
    }
    Todo assigned = task(QStringLiteral("A"));
    assigned.categoryIndexId = QStringLiteral("team");
    assigned.assignedToUserId = 7;
    QStringList tags;
    for (int i = 1; i <= 8; ++i) {
        tags.append(QStringLiteral("标签%1号").arg(i));
    }
    const QString id = drive(c.read(coreDataOperationsProvider).insertWithTagStringList(assigned, tags));
    window.resize(520, 800);
    auto *w = show(new TaskListWidget);
    TaskListModel &m = *w->model();
    QListView *view = w->list()->rowsView();
    const auto indexOfA = [&] { return m.index(m.rowOfKey(id)); };
    ASSERT_TRUE(processEventsUntil([&] {
        return m.rowOfKey(id) >= 0 && m.taskAt(indexOfA().row())->tagList && m.taskAt(indexOfA().row())->tagList->size() == 8;
    }));

    // Until the members are known the chip reads "@7"; the cache answers for the root category.
    auto &members = c.read(sharedCategoryMembersCacheProvider);
    ASSERT_TRUE(processEventsUntil([&] { return members.value().membersByRootId.contains(QStringLiteral("root")); }));
    EXPECT_EQ(w->delegate()->stateOf(indexOfA()).assigneeName, QStringLiteral("@7"));
    SharedCategoryMembersCacheState known = members.value();
    known.membersByRootId[QStringLiteral("root")] = { SharedCategoryMember { .userId = 7, .username = QStringLiteral("小明"), .avatar = {} } };
    members.set(known);
    ASSERT_TRUE(processEventsUntil([&] { return w->delegate()->stateOf(indexOfA()).assigneeName == QStringLiteral("小明"); }));

    ASSERT_TRUE(processEventsUntil([&] {
        const QModelIndex a = indexOfA();
        const QRect row = view->visualRect(a);
        const QList<QRect> chips = TaskRowPainter::chipRects(
            row, *m.taskAt(a.row()), w->delegate()->optionsAt(a), w->delegate()->stateOf(a), TaskRowPainter::ContentSettings::current());
        return chips.size() == 10 && chips.last().bottom() < row.bottom();
    }));
    const QModelIndex a = indexOfA();
    const QRect row = view->visualRect(a);
    const TaskRowPainter::RowState state = w->delegate()->stateOf(a);
    const QList<QRect> chips = TaskRowPainter::chipRects(
        row, *m.taskAt(a.row()), w->delegate()->optionsAt(a), state, TaskRowPainter::ContentSettings::current());
    // Category, the assignee in the members' small chip, then the eight tags.
    AssignedToChip::Look look;
    look.name = QStringLiteral("小明");
    EXPECT_EQ(chips.at(1).size(), AssignedToChip::chipSize(look));
    int runs = 1;
    for (int i = 1; i < chips.size(); ++i) {
        const QRect &before = chips.at(i - 1);
        const QRect &chip = chips.at(i);
        if (chip.left() > before.left()) {
            EXPECT_EQ(chip.left() - before.right() - 1, 4) << i;
        } else {
            ++runs;
            EXPECT_EQ(chip.left(), chips.first().left()) << i;
            int runBottom = 0;
            for (int j = 0; j < i; ++j) {
                runBottom = std::max(runBottom, chips.at(j).bottom());
            }
            EXPECT_GE(chip.top(), runBottom + 1 + 4 - 2) << i;
        }
        EXPECT_LE(chip.right(), row.right()) << i;
    }
    EXPECT_GE(runs, 2);
    // The row ends 8 below its last run of chips.
    int bottom = 0;
    for (const QRect &chip : chips) {
        bottom = std::max(bottom, chip.bottom());
    }
    EXPECT_EQ(row.bottom() - bottom, 8);
}

// A pinned task shows its pin mark wherever its row stands while the main page is not the list
// page (the schedule, the board), and none while it is; a pin set or taken away fades the mark
// in or out over 500 ms.
TEST_F(ListViewsTest, PinMarkFollowsTheMainPageAndFades)
{
    class Fed : public StreamState<QList<TodoWithCategory>>
    {
    public:
        using StreamState::setValue;
    } stream;
    TaskRowsModel model(stream, globalProviderContainer().read(coreDataOperationsProvider), QStringLiteral("k_"));
    TaskItemDelegate delegate(model, {});
    auto *view = show(new QListView);
    view->setModel(&model);
    view->setItemDelegate(&delegate);
    Todo pinned = task(QStringLiteral("P"));
    pinned.top = 1;
    stream.setValue({ TodoWithCategory { .todo = pinned } });
    auto &page = globalProviderContainer().read(pageIndexProvider);
    const struct
    {
        PageIndex page;
        bool shows;
    } pages[] = { { PageIndex::list, false }, { PageIndex::schedule, true }, { PageIndex::trob, true },
        { PageIndex::search, true } };
    for (const auto &p : pages) {
        page.set(static_cast<int>(p.page));
        EXPECT_EQ(TaskRowPainter::showsPin(pinned, delegate.stateOf(model.index(0))), p.shows) << int(p.page);
    }

    // On the schedule: unpinning fades the mark out, pinning again fades it in, each over 500 ms.
    view->grab();
    EXPECT_FALSE(delegate.pinFades().isAnimating(QStringLiteral("P")));
    for (const qint64 top : { 0, 1 }) {
        pinned.top = top;
        stream.setValue({ TodoWithCategory { .todo = pinned } });
        view->grab();
        ASSERT_TRUE(delegate.pinFades().isAnimating(QStringLiteral("P"))) << top;
        EXPECT_EQ(delegate.pinFades().durationMs(), 500);
        EXPECT_DOUBLE_EQ(delegate.pinFades().progress(QStringLiteral("P")), 0.0);
        clock->advance(250);
        EXPECT_TRUE(delegate.pinFades().isAnimating(QStringLiteral("P")));
        clock->advance(250);
        EXPECT_FALSE(delegate.pinFades().isAnimating(QStringLiteral("P")));
        EXPECT_DOUBLE_EQ(delegate.pinFades().progress(QStringLiteral("P")), 1.0);
    }
    view->setModel(nullptr);
    page.set(static_cast<int>(PageIndex::list));
}

// A row whose sub-tasks are on their way is an empty box of the row's height; a row whose
// sub-task list failed is the failure's text alone.
TEST_F(ListViewsTest, RowWaitingForSubTasksIsEmptyAndAFailedOneShowsWhy)
{
    TodoWithCategory item { .todo = task(QStringLiteral("P"), 0, QDate(2025, 3, 9)) };
    item.todo.title = QStringLiteral("有子任务的任务");
    item.hasLiveSubTodos = true;
    const TaskRowPainter::ContentSettings settings = TaskRowPainter::ContentSettings::current();
    const auto paint = [&](const TaskRowPainter::RowState &state) {
        const int h = TaskRowPainter::taskRowHeight(item, {}, state, settings, 400);
        QImage image(400, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        TaskRowPainter::paintTask(&p, image.rect(), item, {}, state, settings);
        return image;
    };
    const auto colours = [](const QImage &image) {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                seen.insert(image.pixel(x, y));
            }
        }
        return seen.size();
    };
    TaskRowPainter::RowState normal;
    normal.expanded = true;
    TaskRowPainter::RowState waiting = normal;
    waiting.subLoading = true;
    TaskRowPainter::RowState failed = normal;
    failed.subError = QStringLiteral("读取子任务失败");

    const QImage shown = paint(normal);
    const QImage empty = paint(waiting);
    EXPECT_EQ(empty.size(), shown.size());
    EXPECT_EQ(colours(empty), 1) << "an empty box in the row's colour";
    EXPECT_GT(colours(shown), 8);
    const QImage error = paint(failed);
    const QFontMetrics body(ToolkitTheme::font(ToolkitTheme::data().bodySmall));
    EXPECT_EQ(error.height(), 8 + body.lineSpacing() + 8);
    EXPECT_GT(colours(error), 2) << "the failure's text is drawn";
}

// The batch buttons of the overdue and finished groups carry their mark 4 after the text,
// inside the button (a press on it is a press on the button); the title's arrow turns over
// 300 ms when the group folds.
TEST_F(ListViewsTest, GroupTitleButtonsCarryTheirMarkAndArrowsTurn)
{
    for (const char *key : { "task_group_title_expired", "task_group_title_completed", "task_group_title_deprecated" }) {
        SCOPED_TRACE(key);
        TaskGroupTitle title;
        title.title = QStringLiteral("已完成");
        title.count = 2;
        title.decoration = TaskGroupDecoration::forKey(QString::fromLatin1(key));
        ASSERT_FALSE(title.decoration.buttonIcon.isEmpty());
        EXPECT_EQ(title.decoration.buttonIconSize, 14);
        const QRect row(0, 0, 500, TaskRowPainter::kTitleRowHeight);
        const QRect button = TaskRowPainter::groupButtonRect(row, title);
        const QFontMetrics label(ToolkitTheme::font(ToolkitTheme::data().labelLarge));
        EXPECT_EQ(button.width(), 10 + label.horizontalAdvance(title.decoration.buttonText) + 4 + 14 + 10);
        // The mark is drawn where the button ends.
        QImage image(row.size(), QImage::Format_RGB32);
        image.fill(ToolkitTheme::color(ToolkitTheme::scheme().background));
        QPainter p(&image);
        TaskRowPainter::paintGroupTitle(&p, row, title);
        p.end();
        const QRect mark(button.right() - 10 - 14 + 1, button.center().y() - 6, 14, 12);
        QSet<QRgb> inks;
        for (int y = mark.top(); y <= mark.bottom(); ++y) {
            for (int x = mark.left(); x <= mark.right(); ++x) {
                inks.insert(image.pixel(x, y));
            }
        }
        EXPECT_GT(inks.size(), 2);
    }
    EXPECT_NE(TaskGroupDecoration::forKey(QStringLiteral("task_group_title_expired")).buttonIcon,
        TaskGroupDecoration::forKey(QStringLiteral("task_group_title_completed")).buttonIcon);

    Todo done = task(QStringLiteral("D"));
    done.complete = 1;
    put(done);
    auto *w = show(new TaskListWidget);
    TaskListModel &m = *w->model();
    const QString key = QStringLiteral("group:task_group_title_completed");
    ASSERT_TRUE(processEventsUntil([&] { return m.rowOfKey(QStringLiteral("D")) >= 0; }));
    QListView *view = w->list()->rowsView();
    view->grab();
    EXPECT_FALSE(w->delegate()->titleArrows().isRunning());
    const QRect bar = view->visualRect(m.index(m.rowOfKey(key)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(bar.right() - 20, bar.bottom() - 20));
    ASSERT_EQ(m.rowOfKey(QStringLiteral("D")), -1);
    view->grab();
    const QString groupKey = m.index(m.rowOfKey(key)).data(TaskListModel::GroupKeyRole).toString();
    EXPECT_TRUE(w->delegate()->titleArrows().isAnimating(groupKey));
    EXPECT_EQ(w->delegate()->titleArrows().durationMs(), 300);
    clock->advance(300);
    EXPECT_FALSE(w->delegate()->titleArrows().isAnimating(groupKey));
}

// The bar's sync indicator stands in a small window only: placed at once when the page first
// shows, then faded in or out over 300 ms as the window changes class.
TEST_F(ListViewsTest, SyncIndicatorFadesWithTheWindowClass)
{
    auto *page = show(new ListMainPage);
    MyAnimatedVisibility *box = page->syncIndicatorVisibility();
    auto *fade = box->findChild<QVariantAnimation *>();
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(box->isShown());
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(box->isVisible());

    window.resize(700, 800);
    page->resize(window.size());
    QApplication::processEvents();
    EXPECT_TRUE(box->isShown());
    EXPECT_EQ(fade->duration(), 300);
    EXPECT_EQ(fade->endValue().toDouble(), 1.0);
    EXPECT_TRUE(box->isVisible());

    window.resize(1200, 800);
    page->resize(window.size());
    QApplication::processEvents();
    EXPECT_FALSE(box->isShown());
    EXPECT_EQ(fade->endValue().toDouble(), 0.0);
}
