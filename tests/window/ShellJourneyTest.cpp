#include "RealWindow.h"

#include "core/base/SpUtil.h"
#include "core/shell/ThemeInfo.h"
#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/TaskLeftSliderItemWidget.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/SimpleBottomBar.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {


// The side panel shows its entries on its own background, each entry readable, and the
// category path above the task list shows its frame: what the X screen shows there, not what the
// widgets would paint if asked.
void expectSidePanelAndPathPainted(MainWindow *window)
{
    TaskLeftSliderWidget *panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = findShown<TaskLeftSliderWidget>(window)) != nullptr; }))
        << "the side panel is not shown";
    const QColor background = panel->palette().color(QPalette::Window);
    const QRect panelArea = globalRect(panel);
    ColourCensus seen;
    const bool painted = waitUntil([&] {
        seen = census(grabScreen(panelArea));
        return showsContentOn(seen, background);
    });
    EXPECT_TRUE(painted) << "the side panel's area is not the panel: " << seen.distinct << " colours, mostly "
                         << seen.dominant.name().toStdString() << " (" << seen.dominantShare * 100
                         << " %) where the panel is " << background.name().toStdString() << "; picture "
                         << keepPicture(seen.image, QStringLiteral("side-panel")).toStdString();

    // Each entry shows its icon and title where the entry is, dark enough on its background.
    for (const QString &title :
        { QStringLiteral("全部"), QStringLiteral("今天"), QStringLiteral("收集箱") }) {
        TaskLeftSliderItemWidget *entry = panel->entry(title);
        ASSERT_NE(entry, nullptr) << title.toStdString();
        ColourCensus row;
        const bool readable = waitUntil([&] {
            row = census(grabScreen(globalRect(entry)));
            // The selected entry lies on its highlight, the others on the panel.
            return !isFlat(row) && strongestContrast(row, row.dominant) >= 3.0;
        });
        EXPECT_TRUE(readable) << "the entry " << title.toStdString() << " is not readable on screen; picture "
                              << keepPicture(row.image, QStringLiteral("entry")).toStdString();
    }

    CategoryPathWidget *path = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (path = findShown<CategoryPathWidget>(window)) != nullptr; }))
        << "the category path is not shown above the task list";
    EXPECT_TRUE(waitUntil([&] { return path->height() > 0; })) << "the category path takes no room";
    QWidget *frame = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (frame = findShown<QWidget>(path, QStringLiteral("categoryPathFrame")));
    })) << "the category path shows no frame";
    ColourCensus header;
    const bool framed = waitUntil([&] {
        header = census(grabScreen(globalRect(frame)));
        return !isFlat(header) && strongestContrast(header, header.dominant) >= 3.0;
    });
    EXPECT_TRUE(framed) << "the category path's frame is not on screen; picture "
                        << keepPicture(header.image, QStringLiteral("category-path")).toStdString();
}

} // namespace

// After the welcome pages of a first start, the side panel and the category path are painted.
TEST(ShellJourney, FirstStartPaintsSidePanelAndCategoryPath)
{
    MainWindow *window = startWindow();
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    expectSidePanelAndPathPainted(window);
}

// A start of a profile that has started before builds the workspace before the window shows;
// the side panel and the category path are painted all the same.
TEST(ShellJourney, LaterStartPaintsSidePanelAndCategoryPath)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    expectSidePanelAndPathPainted(window);
}

// At the smallest window size the side panel paints over what the welcome pages left behind.
TEST(ShellJourney, SmallestWindowPaintsSidePanel)
{
    MainWindow *window = startWindow({ .size = QSize(800, 600) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    expectSidePanelAndPathPainted(window);
}

// A drag on an empty spot of the top strip moves the window through the window manager (a click
// on a control there leaves it in place: EachTabShowsItsList).
TEST(ShellJourney, EmptyTopStripMovesTheWindow)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    IndexPage *index = passWelcomePages(window);
    ASSERT_NE(index, nullptr);
    // The rail's top: empty space above the avatar.
    QWidget *rail = index->sideRail();
    ASSERT_TRUE(rail->isVisible());
    const QPoint before = window->geometry().topLeft();
    const QPoint grip = rail->mapToGlobal(QPoint(rail->width() / 2, 10));
    dragFromTo(grip, grip + QPoint(60, 40));
    EXPECT_TRUE(waitUntil([&] { return window->geometry().topLeft() == before + QPoint(60, 40); }))
        << "the window did not follow the drag: it is at " << window->geometry().x() << ","
        << window->geometry().y() << ", it was at " << before.x() << "," << before.y();
}

namespace {

// The screen where `widget` is shows the widget as it renders itself (its own background and
// children), not something drawn under or over it.
::testing::AssertionResult screenShowsOnly(QWidget *widget, const QString &name)
{
    QRect area;
    double agreeing = 0;
    QImage screen;
    const bool same = waitUntil([&] {
        area = globalRect(widget);
        screen = grabScreen(area);
        const QImage own
            = widget->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(screen.size());
        agreeing = shareAlike(screen, own);
        return agreeing > 0.99;
    });
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
        << name.toStdString() << ": the screen differs from its rendering over " << (1 - agreeing) * 100
        << " % of it; picture " << keepPicture(screen, name).toStdString() << ", its own "
        << keepPicture(widget->grab().toImage(), name + QStringLiteral("-own")).toStdString();
}

// The side panel shown as a drawer over the window, once it has slid into place.
TaskLeftSliderWidget *shownDrawer(MainWindow *window)
{
    TaskLeftSliderWidget *drawer = nullptr;
    if (!waitUntil([&] { return (drawer = findShown<TaskLeftSliderWidget>(window)) != nullptr; })) {
        return nullptr;
    }
    steadyGlobalRect(drawer);
    return drawer;
}

} // namespace

// In a window narrow enough for the side panel to be a drawer, each side page it opens covers
// the drawer and its shade on screen and takes the clicks; back returns to the drawer, whose
// entries still react; a tap on the shade closes the drawer and leaves nothing of it behind the
// pages shown later.
class DrawerJourney : public ::testing::TestWithParam<bool>
{
};

TEST_P(DrawerJourney, OpensSidePagesAndLeavesNothingBehind)
{
    const bool dark = GetParam();
    MainWindow *window
        = startWindow({ .returning = true, .prepareProfile = [dark] {
                           QCoro::waitFor(SpUtil::putInt(ThemeInfoNotifier::kModeKey, dark ? 2 : 1));
                       } });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    IndexPage *index = passWelcomePages(window);
    ASSERT_NE(index, nullptr);
    // Narrower than the application lets a window be on a screen of this size: only a small
    // screen gives such a window.
    window->setMinimumSize(0, 0);
    window->resize(700, 800);
    ASSERT_TRUE(waitUntil([&] { return window->size() == QSize(700, 800); }));
    QToolButton *opener = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QToolButton *b : window->findChildren<QToolButton *>()) {
            if (b->isVisible() && b->toolTip() == QStringLiteral("侧边栏")) {
                opener = b;
            }
        }
        return opener != nullptr;
    })) << "the list shows no side panel button";
    click(opener);
    TaskLeftSliderWidget *drawer = shownDrawer(window);
    ASSERT_NE(drawer, nullptr) << "the drawer did not open";

    for (const QString &title : { QStringLiteral("已完成"), QStringLiteral("已放弃"),
             QStringLiteral("已归档"), QStringLiteral("已删除") }) {
        SCOPED_TRACE(title.toStdString());
        TaskLeftSliderItemWidget *entry = drawer->entry(title);
        ASSERT_NE(entry, nullptr);
        scrollIntoView(entry);
        click(entry);
        SidePage *page = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            page = findShown<SidePage>(window);
            return page && page->findChild<QLabel *>(QStringLiteral("pageTitle"))->text() == title;
        })) << "the entry did not open its page";
        const QRect shown = steadyGlobalRect(page);
        EXPECT_EQ(shown, globalRect(window)) << "the page does not cover the window";
        // Where the drawer was, the page is what the pointer reaches and what the screen shows.
        QWidget *under = QApplication::widgetAt(shown.topLeft() + QPoint(100, shown.height() / 2));
        EXPECT_TRUE(under && (under == page || page->isAncestorOf(under)))
            << "the page's left shows " << (under ? under->metaObject()->className() : "nothing");
        EXPECT_TRUE(screenShowsOnly(page, QStringLiteral("side-page")));

        auto *back = findShown<QToolButton>(page, QStringLiteral("pageBack"));
        ASSERT_NE(back, nullptr) << "the page shows no back arrow";
        click(back);
        ASSERT_TRUE(waitUntil([&] { return !findShown<SidePage>(window); })) << "back did not leave the page";
        drawer = shownDrawer(window);
        ASSERT_NE(drawer, nullptr) << "back did not return to the drawer";
        EXPECT_TRUE(screenShowsOnly(drawer, QStringLiteral("drawer-again")));
    }

    // A tap on the shade beside the drawer closes it.
    const QRect panel = steadyGlobalRect(drawer);
    clickAt(QPoint((panel.right() + globalRect(window).right()) / 2, panel.center().y()));
    ASSERT_TRUE(waitUntil([&] { return !findShown<TaskLeftSliderWidget>(window); })) << "the drawer stayed";
    // Nothing of it is left over the list, nor under the calendar shown next.
    EXPECT_TRUE(screenShowsOnly(index->pageStack(), QStringLiteral("list-after-drawer")));
    SimpleBottomBar *bar = index->bottomBar();
    int calendarSlot = -1;
    for (int slot = 0; slot < bar->buttons().size(); ++slot) {
        if (bar->iconKey(slot).startsWith(
                QStringLiteral("bottom_bar_item_%1_").arg(int(PageIndex::schedule)))) {
            calendarSlot = slot;
        }
    }
    ASSERT_GE(calendarSlot, 0) << "the bottom bar has no calendar";
    click(bar->buttons().at(calendarSlot));
    SchedulePage *schedule = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (schedule = findShown<SchedulePage>(window)) != nullptr; }))
        << "the calendar did not open";
    steadyGlobalRect(schedule);
    EXPECT_TRUE(screenShowsOnly(schedule, QStringLiteral("calendar-after-drawer")));
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawerJourney, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "dark" : "light"); });
