#include "../lists/SidePanelTestSupport.h"

#include "core/db/TrobDao.h"
#include "core/trob/TrobBoard.h"
#include "core/trob/TrobHeatMap.h"
#include "core/trob/TrobService.h"
#include "core/trob/TrobSetting.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/toolkit/HeightTransition.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/trob/HeatmapWidget.h"
#include "ui/trob/TrobCenterWidget.h"
#include "ui/trob/TrobHeatMapWidget.h"
#include "ui/trob/TrobPage.h"
#include "ui/trob/TrobSettingPage.h"
#include "ui/trob/TrobTipsWidget.h"

#include <QAbstractButton>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The board in a shown window over a database of its own, on Sunday 2025-03-09 09:00.
class TrobPageTest : public ListsFixture
{
protected:
    TrobPage *openBoard()
    {
        auto *page = new TrobPage;
        window->layout()->addWidget(page);
        nav->hide();
        page->show();
        waitForData();
        return page;
    }
    static Todo task(const QString &id, qint64 importantLevel = 0)
    {
        Todo t;
        t.todoIndexId = id;
        t.title = QStringLiteral("任务") + id;
        t.importantLevel = importantLevel;
        t.generateTime = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();
        return putTodo(t);
    }
    static void mark(const QString &id, qint64 trobType, const QString &startDate = {})
    {
        Trob m = TrobBoard::newMark(id, trobType);
        if (!startDate.isEmpty()) {
            m.startDate = startDate;
        }
        drive(TrobService::instance().insert(m));
    }
    static Todo stored(const char *id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(QString::fromLatin1(id)))
            .value_or(Todo {});
    }
    static QStringList rowIds(MemoNoteListView *list)
    {
        QStringList ids;
        for (int r = 0; r < list->sectionModel()->rowCount(); ++r) {
            if (const TodoWithCategory *item = list->sectionModel()->item(r)) {
                ids.append(item->todo.todoIndexId);
            }
        }
        return ids;
    }
    // Picks the task of `title` in the open task picker.
    void pick(const QString &title)
    {
        QListView *list = top() ? top()->findChild<QListView *>(QStringLiteral("taskPickerList")) : nullptr;
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int r = 0; r < list->model()->rowCount(); ++r) {
                    if (list->model()->index(r, 0).data().toString() == title) {
                        return list->isVisible();
                    }
                }
                return false;
            },
            5000));
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QModelIndex index = list->model()->index(r, 0);
            if (index.data().toString() == title) {
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                break;
            }
        }
        waitForData();
    }
};

} // namespace

// A fresh installation opens on the overdue tab with the season and life tabs hidden and the
// overdue hint; each tab counts its list; a day mark of yesterday on an open task is overdue
// today, and on a completed task it is nowhere; rows come open first, more important first.
TEST_F(TrobPageTest, TabsCountAndListTheirKeyTasks)
{
    task(QStringLiteral("a"), 0);
    task(QStringLiteral("b"), 2);
    Todo done = task(QStringLiteral("c"));
    mark(QStringLiteral("a"), 1);
    mark(QStringLiteral("b"), 1);
    mark(QStringLiteral("c"), 1);
    mark(QStringLiteral("a"), 2);
    mark(QStringLiteral("a"), 1, QStringLiteral("2025-03-08 00:00:00.000"));
    mark(QStringLiteral("c"), 1, QStringLiteral("2025-03-08 00:00:00.000"));
    done.complete = 1;
    done.completeTime = clock->nowMs();
    drive(CoreDataDao::instance().update(done, true));

    TrobPage *page = openBoard();
    TrobCenterWidget *center = page->center();
    // Every tab's list is watched at once; all have answered once the counts are in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return center->tabButton(0)->text() == QStringLiteral("过期·1")
                && center->tabButton(1)->text() == QStringLiteral("今日·3")
                && center->tabButton(2)->text() == QStringLiteral("本周·1");
        },
        5000));
    EXPECT_EQ(globalProviderContainer().read(trobTypeProvider).value(), 0);
    EXPECT_FALSE(center->tabButton(4)->isVisible());
    EXPECT_FALSE(center->tabButton(6)->isVisible());
    EXPECT_TRUE(center->tabButton(1)->isVisible());
    EXPECT_TRUE(center->tabButton(0)->chosen());
    EXPECT_EQ(center->tabButton(1)->text(), QStringLiteral("今日·3"));
    EXPECT_EQ(center->tabButton(2)->text(), QStringLiteral("本周·1"));
    EXPECT_EQ(center->tabButton(3)->text(), QStringLiteral("当月·0"));
    EXPECT_EQ(center->tabButton(0)->text(), QStringLiteral("过期·1"));
    EXPECT_EQ(center->state(), QStringLiteral("list"));
    EXPECT_EQ(rowIds(center->listView()), QStringList { QStringLiteral("a") });

    click(center->tabButton(1));
    waitForData();
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("trob_type"), -1), 1);
    EXPECT_EQ(rowIds(center->listView()),
        (QStringList { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c") }));
    // The week tab names its Monday-to-Sunday range, which may differ from the calendar's week.
    click(center->tabButton(2));
    waitForData();
    EXPECT_TRUE(center->weekLabel()->isVisible());
    EXPECT_TRUE(center->weekLabel()->text().contains(QStringLiteral("3月3日（周一）至3月9日（周日）")));
    click(center->tabButton(3));
    waitForData();
    EXPECT_EQ(center->state(), QStringLiteral("empty"));
    EXPECT_EQ(center->emptyLabel()->text(), QStringLiteral("建议不超过3个，只选最重要的"));
    EXPECT_FALSE(center->weekLabel()->isVisible());

    drive(TrobDao::instance().deleteAll());
    drive(CoreDataDao::instance().update(stored("a"), true));
    click(center->tabButton(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return center->state() == QStringLiteral("empty"); }, 5000));
    EXPECT_EQ(center->emptyLabel()->text(), QStringLiteral("此时间内无Trob"));
}

// A change of tab or of the list's state eases the list area from its old height to the new one
// and fades the new view in; at the end the layout owns the height again. Another tip eases the
// tips card the same way.
TEST_F(TrobPageTest, TabAndTipChangesEaseTheirHeight)
{
    for (const char *id : { "a", "b", "c" }) {
        task(QString::fromLatin1(id));
        mark(QString::fromLatin1(id), 1);
    }
    TrobPage *page = openBoard();
    TrobCenterWidget *center = page->center();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return center->tabButton(1)->text() == QStringLiteral("今日·3"); }, 5000));
    click(center->tabButton(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !center->stateTransition()->isRunning(); }, 5000));
    settle();
    const int listHeight = center->stateColumn()->height();

    click(center->tabButton(3));
    EXPECT_EQ(center->state(), QStringLiteral("empty"));
    ASSERT_TRUE(center->stateTransition()->isRunning());
    // Fixed on the way from the list's height to the empty box's.
    EXPECT_EQ(center->stateColumn()->minimumHeight(), center->stateColumn()->maximumHeight());
    EXPECT_LE(center->stateColumn()->maximumHeight(), listHeight);
    EXPECT_GT(center->stateColumn()->maximumHeight(), center->stateTransition()->naturalHeight());
    EXPECT_NE(center->emptyLabel()->parentWidget()->graphicsEffect(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !center->stateTransition()->isRunning(); }, 5000));
    settle();
    EXPECT_EQ(center->stateColumn()->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(center->stateColumn()->height(), center->stateTransition()->naturalHeight());
    EXPECT_LT(center->stateColumn()->height(), listHeight);

    // Growing back to the list cuts the list off at the bottom meanwhile; it never scrolls.
    click(center->tabButton(1));
    ASSERT_TRUE(center->stateTransition()->isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !center->stateTransition()->isRunning(); }, 5000));
    settle();
    EXPECT_EQ(center->stateColumn()->height(), listHeight);
    EXPECT_EQ(center->listView()->verticalScrollBar()->value(), 0);

    TrobTipsWidget *tips = page->tips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tips->cardBox()->height() > 0; }, 5000));
    settle();
    const int cardHeight = tips->cardBox()->height();
    click(tips->nextButton());
    ASSERT_TRUE(tips->tipTransition()->isRunning());
    EXPECT_EQ(tips->cardBox()->minimumHeight(), tips->cardBox()->maximumHeight());
    EXPECT_NE(tips->tipTransition()->naturalHeight(), cardHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tips->tipTransition()->isRunning(); }, 5000));
    settle();
    EXPECT_EQ(tips->cardBox()->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(tips->cardBox()->height(), tips->tipTransition()->naturalHeight());
}

// The key tasks stand on one card whose four corners are rounded alike, also after a change of
// tab has faded the list in again: what shows at each top corner is what shows at the bottom
// corner below it, not the card.
TEST_F(TrobPageTest, ListCardIsRoundedAtTheTopAsAtTheBottom)
{
    for (const char *id : { "a", "b" }) {
        task(QString::fromLatin1(id));
        mark(QString::fromLatin1(id), 1);
    }
    TrobPage *page = openBoard();
    TrobCenterWidget *center = page->center();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return center->tabButton(1)->text() == QStringLiteral("今日·2"); }, 5000));
    for (const int tab : { 1, 3, 1 }) {
        click(center->tabButton(tab));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !center->stateTransition()->isRunning(); }, 5000));
        settle();
    }
    ASSERT_EQ(center->state(), QStringLiteral("list"));
    MemoNoteListView *list = center->listView();
    const QImage shot = page->grab().toImage();
    const QRect card(list->mapTo(page, QPoint()), list->size());
    ASSERT_GT(card.height(), 40);
    const QColor fill = shot.pixelColor(card.left() + 8, card.center().y());
    for (const int x : { card.left() + 1, card.right() - 1 }) {
        const QColor top = shot.pixelColor(x, card.top() + 1);
        const QColor bottom = shot.pixelColor(x, card.bottom() - 1);
        EXPECT_NE(bottom, fill) << "the bottom corner is not rounded at x " << x;
        EXPECT_EQ(top, bottom) << "top " << top.name().toStdString() << ", bottom "
                               << bottom.name().toStdString() << " at x " << x;
    }
}

// The add button on the overdue tab marks the picked task for the first period shown and turns
// to that tab, so the new key task is seen; a sample task is refused with the warning and
// nothing is marked.
TEST_F(TrobPageTest, AddButtonMarksThePickedTask)
{
    task(QStringLiteral("x"));
    Todo sample;
    sample.todoIndexId = QStringLiteral("s");
    sample.title = QStringLiteral("示例任务");
    sample.isSample = 1;
    putTodo(sample);
    globalProviderContainer().read(trobSettingProvider).saveShowDayTrob(false);

    TrobPage *page = openBoard();
    click(page->addButton());
    waitForData();
    pick(QStringLiteral("示例任务"));
    EXPECT_TRUE(
        toasts.contains(std::make_pair(ToastType::warning, QStringLiteral("此为示例数据，无法设为Trob"))));
    EXPECT_TRUE(drive(TrobDao::instance().getTodoInTrobOrdered(0, false, -1)).isEmpty());

    click(page->addButton());
    waitForData();
    pick(QStringLiteral("任务x"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->center()->tabButton(2)->text() == QStringLiteral("本周·1"); }, 5000));
    EXPECT_EQ(globalProviderContainer().read(trobTypeProvider).value(), 2);
    EXPECT_TRUE(page->center()->tabButton(2)->chosen());
    EXPECT_EQ(rowIds(page->center()->listView()), QStringList { QStringLiteral("x") });
    const auto marks = drive(TrobDao::instance().getTodoInTrobOrdered(0, false, -1));
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first().trob->trobType, 2);
}

// The settings page shows the stored switches and a tap hides or shows a tab on the board at
// once; a chosen tab that is hidden keeps its list on screen.
TEST_F(TrobPageTest, SettingsPageHidesAndShowsTabs)
{
    TrobPage *page = openBoard();
    click(page->center()->tabButton(1));
    click(page->settingsButton());
    waitForData();
    TrobSettingPage *settings = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (settings = top() ? top()->findChild<TrobSettingPage *>() : nullptr) != nullptr; },
        5000));
    EXPECT_TRUE(settings->switchOf(QStringLiteral("启动时显示小知识"))->value());
    EXPECT_TRUE(settings->switchOf(QStringLiteral("显示三只Trob（日）"))->value());
    EXPECT_FALSE(settings->switchOf(QStringLiteral("显示三只Trob（季）"))->value());
    EXPECT_FALSE(settings->switchOf(QStringLiteral("显示三只Trob（此生）"))->value());

    settings->tapRow(QStringLiteral("显示三只Trob（季）"));
    click(settings->switchOf(QStringLiteral("显示三只Trob（日）")));
    settle();
    EXPECT_TRUE(page->center()->tabButton(4)->isVisibleTo(page));
    EXPECT_FALSE(page->center()->tabButton(1)->isVisibleTo(page));
    EXPECT_TRUE(page->center()->tabButton(1)->chosen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->center()->state() == QStringLiteral("empty"); }, 5000));
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("show_day_trob"), true));
    EXPECT_TRUE(SpUtil::getBool(QStringLiteral("show_season_trob"), false));
    EXPECT_FALSE(settings->switchOf(QStringLiteral("显示三只Trob（日）"))->value());

    settings->tapRow(QStringLiteral("启动时显示小知识"));
    EXPECT_FALSE(page->tips()->checkButton()->isChecked());
    EXPECT_TRUE(page->tips()->cardShown());
}

// The tips card shows the tip the run started with; the arrows wrap; unchecking "启动时显示" keeps
// the card until the board is built anew, which then opens without it; the close button hides it
// for now; every build of the board moves the stored tip on by one.
TEST_F(TrobPageTest, TipsCardFollowsItsSettings)
{
    drive(SpUtil::putInt(QStringLiteral("today_knowledge"), 25));
    TrobPage *page = openBoard();
    TrobTipsWidget *tips = page->tips();
    EXPECT_TRUE(tips->cardShown());
    EXPECT_TRUE(tips->tipLabel()->text().contains(QStringLiteral("先吃那只更丑的")));
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("today_knowledge"), -1), 0);
    click(tips->nextButton());
    EXPECT_TRUE(tips->tipLabel()->text().contains(QStringLiteral("什么是“三只Trob”")));
    click(tips->previousButton());
    click(tips->previousButton());
    EXPECT_TRUE(tips->tipLabel()->text().contains(QStringLiteral("把目标写下来的瞬间")));
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("today_knowledge"), -1), 0);

    click(tips->checkButton());
    EXPECT_FALSE(globalProviderContainer().read(trobSettingProvider).value().showKnowledge);
    EXPECT_FALSE(tips->checkButton()->isChecked());
    EXPECT_TRUE(tips->cardShown());
    delete page;

    TrobPage *again = openBoard();
    EXPECT_FALSE(again->tips()->cardShown());
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("today_knowledge"), -1), 1);
    globalProviderContainer().read(trobSettingProvider).saveShowKnowledge(true);
    delete again;
    TrobPage *third = openBoard();
    ASSERT_TRUE(third->tips()->cardShown());
    click(third->tips()->closeButton());
    EXPECT_FALSE(third->tips()->cardShown());
    EXPECT_TRUE(globalProviderContainer().read(trobSettingProvider).value().showKnowledge);
}

// The heat map waits for its width, then shows as many weeks as fit; a tapped day shows its
// count and, unfolded, its key tasks, and follows a completion at once; resizing the window
// repaints without querying again for every width.
TEST_F(TrobPageTest, HeatMapShowsCompletedKeyTasksByDay)
{
    Todo done = task(QStringLiteral("d"));
    mark(QStringLiteral("d"), 1);
    done.complete = 1;
    done.completeTime = QDateTime(QDate(2025, 3, 8), QTime(20, 0)).toMSecsSinceEpoch();
    drive(CoreDataDao::instance().update(done, true));
    task(QStringLiteral("e"));
    mark(QStringLiteral("e"), 5);

    auto *page = new TrobPage;
    TrobHeatMapWidget *heat = page->heatMap();
    EXPECT_EQ(heat->state(), QStringLiteral("empty"));
    EXPECT_EQ(heat->stream().queries(), 0);
    window->layout()->addWidget(page);
    nav->hide();
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heat->state() == QStringLiteral("grid"); }, 5000));
    EXPECT_EQ(heat->stream().queries(), 1);
    const int columns = heat->grid()->columns();
    EXPECT_EQ(columns,
        TrobHeatMap::columnCount(globalProviderContainer().read(heatmapContainerWidthProvider).value()));
    EXPECT_GE(columns, 20);
    EXPECT_GT(heat->grid()->height(), 100);

    // Tap Saturday 8 March: the second-to-last cell.
    int saturday = -1;
    for (int i = 0; i < heat->grid()->items().size(); ++i) {
        if (heat->grid()->items().at(i).dateKey == QStringLiteral("2025-03-08")) {
            saturday = i;
        }
    }
    ASSERT_GE(saturday, 0);
    const HeatItem cell = heat->grid()->items().at(saturday);
    EXPECT_NEAR(cell.value, 0.2, 1e-9);
    // A day chosen from code carries the border as a tapped one does; a day without a cell none.
    heat->selectDay(QStringLiteral("2025-03-08"));
    EXPECT_EQ(heat->grid()->selected(), std::make_optional(std::make_pair(cell.column, cell.row)));
    heat->selectDay(QStringLiteral("1999-01-01"));
    EXPECT_EQ(heat->grid()->selected(), std::nullopt);
    page->scrollArea()->ensureWidgetVisible(heat->grid());
    settle();
    QTest::mouseClick(
        heat->grid(), Qt::LeftButton, {}, heat->grid()->cellRect(cell.column, cell.row).center().toPoint());
    waitForData();
    EXPECT_EQ(heat->selectedDay(), QStringLiteral("2025-03-08"));
    EXPECT_TRUE(heat->dayCardShown());
    EXPECT_EQ(heat->dayTitle()->text(), QStringLiteral("2025-03-08 完成"));
    EXPECT_EQ(heat->dayCount()->text(), QStringLiteral("  x  1"));
    heat->toggleDayList();
    EXPECT_TRUE(heat->dayListOpen());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rowIds(heat->dayList()) == QStringList { QStringLiteral("d") }; }, 5000));

    Todo e = stored("e");
    e.complete = 1;
    e.completeTime = QDateTime(QDate(2025, 3, 8), QTime(21, 0)).toMSecsSinceEpoch();
    drive(CoreDataDao::instance().update(e, true));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return heat->dayCount()->text() == QStringLiteral("  x  2")
                && rowIds(heat->dayList()).size() == 2;
        },
        5000));

    const int queries = heat->stream().queries();
    for (int w = 1280; w >= 900; w -= 20) {
        window->resize(w, 800);
        settle();
    }
    waitForData();
    EXPECT_EQ(heat->stream().queries(), queries);
    EXPECT_LT(heat->grid()->columns(), columns);
    EXPECT_EQ(heat->dayCount()->text(), QStringLiteral("  x  2"));
}
