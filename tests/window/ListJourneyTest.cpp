#include "RealWindow.h"

#include "ScreenshotSeed.h"

#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/lists/ListState.h"
#include "core/shell/ThemeInfo.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/lists/ListMainPage.h"
#include "ui/lists/MemoPage.h"
#include "ui/lists/NotePage.h"
#include "ui/lists/QuadrantPage.h"
#include "ui/lists/QuadrantPageView.h"
#include "ui/lists/SearchPage.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/SidePageModel.h"
#include "ui/lists/TaskLeftSliderItemWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/SimpleToggleSwitch.h"

#include <QApplication>
#include <QCoroTask>
#include <QListView>
#include <QScrollBar>
#include <QScroller>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The centre of tab `index` of the list's tab switch (three label cells of 60).
QPoint tabCentre(const SimpleToggleSwitch *tabs, int index)
{
    const double cell = std::min(180.0, double(tabs->width())) / 3;
    return QPoint(qRound(cell * (index + 0.5)), tabs->height() / 2);
}

// The shown page of the list pane is painted: not one flat colour on the screen.
void expectPagePainted(QWidget *page, const QString &name)
{
    const ColourCensus seen = censusOncePainted(globalRect(page));
    EXPECT_FALSE(isFlat(seen)) << name.toStdString() << " is one flat colour ("
                               << seen.dominant.name().toStdString() << "); picture "
                               << keepPicture(seen.image, name).toStdString();
}

// The visible search button of the workspace (the side rail, the list's bar or the side panel
// has it, by the window's width), not the open task's search in its text.
QToolButton *shownSearchButton(MainWindow *window)
{
    QToolButton *found = nullptr;
    const auto inDetail = [](const QWidget *w) {
        for (; w; w = w->parentWidget()) {
            if (qobject_cast<const RichDetailPage *>(w)) {
                return true;
            }
        }
        return false;
    };
    waitUntil([&] {
        for (QToolButton *b : window->findChildren<QToolButton *>()) {
            if (b->isVisible() && b->toolTip() == QStringLiteral("搜索") && !inDetail(b)) {
                found = b;
                return true;
            }
        }
        return false;
    });
    return found;
}

// The screen shows what the window renders, pixel by pixel up to anti-aliasing, once the
// transitions are over: no strip of a page left behind stays on screen.
void expectScreenShowsWindow(MainWindow *window, const QString &name)
{
    double agreeing = 0;
    QImage screen;
    const bool same = waitUntil([&] {
        screen = grabScreen(globalRect(window));
        agreeing = shareAlike(
            screen, window->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(screen.size()));
        return agreeing > 0.99;
    });
    EXPECT_TRUE(same) << "the screen differs from the window's rendering over " << (1 - agreeing) * 100
                      << " % of the window; picture " << keepPicture(screen, name).toStdString()
                      << ", the window's own "
                      << keepPicture(window->grab().toImage(), name + QStringLiteral("-own")).toStdString();
}

} // namespace

// A click on each tab of the list pane shows that tab's list, and the window stays where it is.
TEST(ListJourney, EachTabShowsItsList)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    ListMainPage *lists = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (lists = findShown<ListMainPage>(window)) != nullptr; }));
    const QPoint windowAt = window->geometry().topLeft();

    struct Tab
    {
        int index;
        const char *name;
        std::function<QWidget *()> page;
    };
    const Tab tabs[] = {
        { 1, "小记", [&] { return static_cast<QWidget *>(findShown<MemoPage>(lists)); } },
        { 2, "笔记", [&] { return static_cast<QWidget *>(findShown<NotePage>(lists)); } },
        { 0, "待办", [&] { return lists->pages()->page(0); } },
    };
    for (const Tab &tab : tabs) {
        SCOPED_TRACE(tab.name);
        click(lists->tabSwitch(), tabCentre(lists->tabSwitch(), tab.index));
        EXPECT_TRUE(waitUntil([&] {
            QWidget *page = tab.page();
            return lists->tabSwitch()->selected() == tab.index && lists->pages()->index() == tab.index && page
                && page->isVisible();
        })) << "the tab's list did not show";
        if (QWidget *page = tab.page()) {
            expectPagePainted(page, QString::fromUtf8(tab.name));
        }
        EXPECT_EQ(window->geometry().topLeft(), windowAt) << "the click moved the window";
    }
}

// With the memo tab as the tab left open, the next start paints the memo list.
TEST(ListJourney, SavedMemoTabIsPaintedAtStart)
{
    MainWindow *window
        = startWindow({ .returning = true, .prepareProfile = [] {
                           QCoro::waitFor(SpUtil::putInt(QStringLiteral("state_list_tab_index"), 1));
                       } });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    MemoPage *memos = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (memos = findShown<MemoPage>(window)) != nullptr; }))
        << "the memo list is not shown";
    expectPagePainted(memos, QStringLiteral("memo-page"));
}

// The search page, opened from the list's bar, is what the screen shows over the whole window:
// no strip of the list or of another pane's toolbar stays on screen beside it.
TEST(ListJourney, SearchPageCoversTheWindowOnScreen)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    QToolButton *searchButton = shownSearchButton(window);
    ASSERT_NE(searchButton, nullptr) << "no search button is shown";
    click(searchButton);
    SearchPage *search = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (search = findShown<SearchPage>(window)) != nullptr; }))
        << "the search page did not open";
    expectScreenShowsWindow(window, QStringLiteral("search"));
}

namespace {

// Opens a task of the list, then the search page from the search button shown beside it (or
// shown again once the task is closed, where it covered the workspace).
void openTaskThenSearch(MainWindow *window)
{
    ASSERT_NE(openFirstTask(window), nullptr);
    // Below the wide layout the task opens as a drawer over the workspace; its close button
    // leads back to it.
    if (auto *close = findShown<QAbstractButton>(window, QStringLiteral("detail_close"));
        close && !Responsive::isLarge(window)) {
        click(close);
        ASSERT_TRUE(waitUntil([&] { return !findShown<TaskDetailPage>(window); }))
            << "the task did not close";
    }
    QToolButton *searchButton = shownSearchButton(window);
    ASSERT_NE(searchButton, nullptr) << "no search button is shown after the task opened";
    click(searchButton);
    ASSERT_TRUE(waitUntil([&] { return findShown<SearchPage>(window) != nullptr; }))
        << "the search page did not open";
}

} // namespace

// With a task open beside the list of a wide window, the search page leaves no strip of the list
// or of the task's toolbar on screen.
TEST(ListJourney, SearchOverAnOpenTaskCoversTheListOnScreen)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(1400, 900) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    openTaskThenSearch(window);
    expectScreenShowsWindow(window, QStringLiteral("search-wide"));
}

// The same in a narrow window, where the task opens in place of the list.
TEST(ListJourney, SearchOverAnOpenTaskInANarrowWindowCoversTheListOnScreen)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(800, 600) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    openTaskThenSearch(window);
    expectScreenShowsWindow(window, QStringLiteral("search-narrow"));
}

namespace {

// No control of the list's bar lies under the window's caption buttons.
void expectListBarClearOfCaption(MainWindow *window, const char *when)
{
    SCOPED_TRACE(when);
    auto *caption = window->findChild<RealWindowButtons *>();
    ASSERT_NE(caption, nullptr);
    auto *lists = findShown<ListMainPage>(window);
    ASSERT_NE(lists, nullptr);
    QStringList covered;
    const bool clear = waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        covered.clear();
        for (QAbstractButton *b : lists->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && globalRect(b).intersects(globalRect(caption))) {
                covered << (b->toolTip().isEmpty() ? b->objectName() : b->toolTip());
            }
        }
        return covered.isEmpty();
    });
    EXPECT_TRUE(clear) << "under the caption buttons: " << covered.join(QStringLiteral(", ")).toStdString()
                       << "; picture "
                       << keepPicture(grabScreen(globalRect(window)), QStringLiteral("bar")).toStdString();
}

} // namespace

// A task left open while the window shows no column for it (its drawer dismissed by a click
// beside it, or the window made narrow) leaves the list's bar clear of the caption buttons.
TEST(ListJourney, ListBarKeepsClearOfCaptionButtonsWithATaskOpen)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(800, 600) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    // A click on the shade beside the drawer dismisses it.
    const QRect drawer = steadyGlobalRect(detail);
    clickAt(QPoint(drawer.left() - 60, drawer.center().y()));
    ASSERT_TRUE(waitUntil([&] { return !findShown<TaskDetailPage>(window); })) << "the drawer stayed";
    expectListBarClearOfCaption(window, "drawer dismissed");

    // Wide, the task shows beside the list; narrow again, it has no column.
    window->resize(1400, 900);
    ASSERT_TRUE(waitUntil([&] { return findShown<TaskDetailPage>(window) != nullptr; }))
        << "the open task is not beside the list in a wide window";
    expectListBarClearOfCaption(window, "wide");
    window->resize(800, 600);
    ASSERT_TRUE(waitUntil([&] { return !findShown<TaskDetailPage>(window); }));
    expectListBarClearOfCaption(window, "narrow again");
}

namespace {

struct JourneyWindow
{
    QSize size;
    bool dark;
};

void PrintTo(const JourneyWindow &w, std::ostream *out)
{
    *out << w.size.width() << "x" << w.size.height() << (w.dark ? " dark" : " light");
}

// A returning user's window of that size and mode. The mode is the profile's from the start: a
// switch on screen fades the old look out.
WindowStart seededStart(const JourneyWindow &w)
{
    const bool dark = w.dark;
    return { .returning = true, .size = w.size, .prepareProfile = [dark] {
                QCoro::waitFor(SpUtil::putInt(ThemeInfoNotifier::kModeKey, dark ? 2 : 1));
            } };
}

class TrashItemJourney : public ::testing::TestWithParam<JourneyWindow>
{
};

} // namespace

// A deleted task tapped in the trash shows its detail on the screen, in both modes: the trash,
// a dialog over the lists on these windows, makes way for the detail beside the list (or its
// sliding page below the wide layout), so nothing lies over it.
TEST_P(TrashItemJourney, TappedItemShowsItsDetail)
{
    MainWindow *window = startWindow(seededStart(GetParam()));
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    QCoro::waitFor(shots::seedProfile());
    TaskLeftSliderItemWidget *entry = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (TaskLeftSliderItemWidget *e : window->findChildren<TaskLeftSliderItemWidget *>()) {
            if (e->isVisible() && e->title() == QStringLiteral("已删除")) {
                entry = e;
            }
        }
        return entry != nullptr;
    })) << "the side panel shows no 已删除";
    // The entry lies at the end of the side panel, below the fold of a small window.
    scrollIntoView(entry);
    steadyGlobalRect(entry);
    click(entry);
    SidePage *trash = nullptr;
    int row = -1;
    ASSERT_TRUE(waitUntil([&] {
        trash = findShown<SidePage>(window);
        for (int r = 0; trash && r < trash->model()->rowCount(); ++r) {
            if (trash->model()->taskAt(r)) {
                row = r;
                return true;
            }
        }
        return false;
    })) << "the trash shows no task";
    const QString id = trash->model()->taskAt(row)->todo.todoIndexId;
    QListView *rows = trash->list()->rowsView();
    const QRect rect = rows->visualRect(trash->model()->index(row));
    clickAt(rows->viewport()->mapToGlobal(QPoint(rect.center().x() + 40, rect.center().y())));

    TaskDetailPage *detail = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        detail = findShown<TaskDetailPage>(window);
        return detail && detail->item() && detail->item()->todo.todoIndexId == id;
    })) << "the task's detail did not open";
    EXPECT_TRUE(waitUntil([&] { return findShown<SidePage>(window) == nullptr; }))
        << "the trash stayed over the detail";
    const QRect shown = steadyGlobalRect(detail);
    QWidget *top = QApplication::widgetAt(shown.center());
    EXPECT_TRUE(top && (top == detail || detail->isAncestorOf(top)))
        << "the middle of the detail shows " << (top ? top->metaObject()->className() : "nothing");
    const ColourCensus seen = censusOncePainted(shown);
    EXPECT_FALSE(isFlat(seen)) << "the detail is one flat colour; picture "
                               << keepPicture(seen.image, QStringLiteral("trash-detail")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, TrashItemJourney,
    ::testing::Values(JourneyWindow { QSize(800, 600), false }, JourneyWindow { QSize(1000, 750), true },
        JourneyWindow { QSize(1920, 1080), false }),
    [](const ::testing::TestParamInfo<JourneyWindow> &info) {
        return std::to_string(info.param.size.width()) + (info.param.dark ? "_dark" : "_light");
    });

// A window too small for the four quadrants side by side shows them as pages: a hand's drag on a
// card's header comes to rest with one whole card in view (not two halves, and without opening
// the card's own page), and the card stays in view when the window changes size.
class CompactQuadrantsJourney : public ::testing::TestWithParam<JourneyWindow>
{
};

TEST_P(CompactQuadrantsJourney, SwipeFromCardToCard)
{
    MainWindow *window = startWindow(seededStart(GetParam()));
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    QCoro::waitFor(shots::seedProfile());
    globalProviderContainer().read(taskShowModeProvider).setMode(1);
    // Smaller than the application lets a window be on a screen of this size: only a small
    // screen gives such a window.
    window->setMinimumSize(0, 0);
    window->resize(480, 480);
    QuadrantPageView *pager = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pager = findShown<QuadrantPageView>(window);
        return pager && window->width() == 480 && pager->page(1)
            && pager->page(1)->width() == pager->viewport()->width();
    })) << "no page view in a 480 x 480 window";
    const auto cardInView = [&](int index) {
        const QRect view = globalRect(pager->viewport());
        return view.contains(globalRect(pager->page(index)).adjusted(1, 1, -1, -1));
    };
    ASSERT_TRUE(waitUntil([&] { return cardInView(0); }));

    const QRect view = steadyGlobalRect(pager->viewport());
    const QPoint from(view.left() + view.width() * 4 / 5, view.top() + 30);
    dragFromTo(from, from - QPoint(view.width() * 3 / 5, 0));
    ASSERT_TRUE(waitUntil([&] {
        const int value = pager->horizontalScrollBar()->value();
        return QScroller::scroller(pager->viewport())->state() == QScroller::Inactive
            && pager->currentPage() > 0 && value == pager->currentPage() * pager->viewport()->width();
    })) << "the drag came to rest at "
        << pager->horizontalScrollBar()->value() << " of pages " << pager->viewport()->width() << " wide";
    const int shown = pager->currentPage();
    EXPECT_TRUE(cardInView(shown));
    EXPECT_EQ(findShown<QuadrantPage>(window), nullptr) << "the drag opened the card's page";

    window->resize(460, 470);
    EXPECT_TRUE(waitUntil([&] {
        return window->width() == 460 && pager->page(shown)->width() == pager->viewport()->width()
            && cardInView(shown);
    })) << "after the resize page "
        << pager->currentPage() << " is at " << pager->horizontalScrollBar()->value();
    const ColourCensus seen = censusOncePainted(globalRect(pager->page(shown)));
    EXPECT_FALSE(isFlat(seen)) << "the card is one flat colour; picture "
                               << keepPicture(seen.image, QStringLiteral("compact-quadrant")).toStdString();
    globalProviderContainer().read(taskShowModeProvider).setMode(0);
}

INSTANTIATE_TEST_SUITE_P(Windows, CompactQuadrantsJourney,
    ::testing::Values(JourneyWindow { QSize(800, 600), false }, JourneyWindow { QSize(800, 600), true }),
    [](const ::testing::TestParamInfo<JourneyWindow> &info) {
        return std::string(info.param.dark ? "dark" : "light");
    });
