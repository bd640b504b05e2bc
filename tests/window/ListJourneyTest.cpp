#include "RealWindow.h"

#include "core/base/SpUtil.h"
#include "ui/lists/ListMainPage.h"
#include "ui/lists/MemoPage.h"
#include "ui/lists/NotePage.h"
#include "ui/lists/SearchPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/SimpleToggleSwitch.h"

#include <QCoroTask>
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
    ColourCensus seen;
    const bool painted = waitUntil([&] {
        seen = census(grabScreen(globalRect(page)));
        return !isFlat(seen);
    });
    EXPECT_TRUE(painted) << name.toStdString() << " is one flat colour ("
                         << seen.dominant.name().toStdString() << "); picture "
                         << keepPicture(seen.image, name).toStdString();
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
    // The visible search button of the workspace (the list's bar or the side panel has it,
    // by the window's width).
    QToolButton *searchButton = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QToolButton *b : window->findChildren<QToolButton *>()) {
            if (b->isVisible() && b->toolTip() == QStringLiteral("搜索")) {
                searchButton = b;
                return true;
            }
        }
        return false;
    })) << "no search button is shown";
    click(searchButton);
    SearchPage *search = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (search = findShown<SearchPage>(window)) != nullptr; }))
        << "the search page did not open";
    // The screen and the window's own rendering agree pixel by pixel (up to anti-aliasing) once
    // the page's transition is over.
    double agreeing = 0;
    QImage screen;
    const bool same = waitUntil([&] {
        screen = grabScreen(globalRect(window));
        const QImage own
            = window->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(screen.size());
        qint64 equal = 0;
        for (int y = 0; y < screen.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(own.constScanLine(y));
            for (int x = 0; x < screen.width(); ++x) {
                equal += (a[x] & 0x00f0f0f0) == (b[x] & 0x00f0f0f0);
            }
        }
        agreeing = double(equal) / (qint64(screen.width()) * screen.height());
        return agreeing > 0.99;
    });
    EXPECT_TRUE(same) << "the screen differs from the search page over " << (1 - agreeing) * 100
                      << " % of the window; picture "
                      << keepPicture(screen, QStringLiteral("search")).toStdString();
}
