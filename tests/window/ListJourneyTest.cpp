#include "RealWindow.h"

#include "core/base/SpUtil.h"
#include "ui/lists/ListMainPage.h"
#include "ui/lists/MemoPage.h"
#include "ui/lists/NotePage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/SimpleToggleSwitch.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

const char *const kOwnProcess = "starts its window in a process of its own (ctest runs each test so)";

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
