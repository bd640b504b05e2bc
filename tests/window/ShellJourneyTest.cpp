#include "RealWindow.h"

#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/TaskLeftSliderItemWidget.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"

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
