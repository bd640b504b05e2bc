#include "../../core/shell/ShellTestSupport.h"

#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/me/GlobalSetting.h"
#include "core/me/WelcomeState.h"
#include "core/shell/PackageUtil.h"
#include "core/shell/PageIndex.h"
#include "core/shell/ShellHooks.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/focus/FocusHistoryPage.h"
#include "ui/focus/TomatoPage.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/IndexSideNav.h"
#include "ui/shell/LaunchIntentHandler.h"
#include "ui/shell/MainPage.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/PlaceholderPage.h"
#include "ui/shell/RouteTable.h"
#include "ui/shell/TrayService.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/SimpleBottomBar.h"

#include <QApplication>
#include <QToolButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class FakeTray : public TrayService
{
public:
    bool available = true;
    QList<TrayMenuItem> menu;
    int popups = 0;
    bool isAvailable() const override { return available; }
    void setIcon(const QIcon &) override { }
    void setMenu(const QList<TrayMenuItem> &items) override { menu = items; }
    void setToolTip(const QString &) override { }
    void popUpContextMenu() override { ++popups; }
    void left() { Q_EMIT leftPressed(); }
    void right() { Q_EMIT rightPressed(); }
    void item(const QString &key) { Q_EMIT menuItemClicked(key); }
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// The workspace in a shown window of the given width, settled.
IndexPage *showIndex(QWidget &window, int width)
{
    window.resize(width, 800);
    auto *index = new IndexPage(&window);
    index->resize(window.size());
    window.show();
    settle();
    return index;
}

using RouteTableTest = ShellFixture;
using WorkspaceTest = ShellFixture;
using MainPageTest = ShellFixture;
using LaunchIntentHandlerTest = ShellFixture;
} // namespace

// Query parameters parse with their defaults; texts that are no number fall back.
TEST_F(RouteTableTest, ParameterTable)
{
    const auto q = QuadrantArgs::parse({});
    EXPECT_EQ(q.quadrantIndex, 1);
    EXPECT_EQ(q.title, QStringLiteral("象限页面"));
    EXPECT_EQ(q.content, QString());
    EXPECT_EQ(QuadrantArgs::parse({ { "quadrantIndex", "x" } }).quadrantIndex, 1);
    EXPECT_EQ(QuadrantArgs::parse({ { "quadrantIndex", "3" } }).quadrantIndex, 3);

    const auto s = SharedCategoryManageArgs::parse({ { "rootCategoryId", "c1" }, { "ownerId", "abc" } });
    EXPECT_EQ(s.rootCategoryId, "c1");
    EXPECT_EQ(s.ownerId, -1);
    EXPECT_EQ(s.currentUserId, -1);
    EXPECT_EQ(SharedCategoryManageArgs::parse({ { "ownerId", "17" } }).ownerId, 17);

    const auto empty = ImagePreviewArgs::parse({});
    EXPECT_EQ(empty.initIndex, 0);
    EXPECT_TRUE(empty.imageUrls.isEmpty());
    EXPECT_EQ(ImagePreviewArgs::parse({ { "initIndex", "2" }, { "imageUrls", R"(["a","b"])" } }).imageUrls,
        (QStringList { "a", "b" }));
    EXPECT_TRUE(ImagePreviewArgs::parse({ { "imageUrls", R"([1])" } }).imageUrls.isEmpty());

    EXPECT_EQ(parseDateParameter({}, "targetDate"), clock->now());
    EXPECT_EQ(parseDateParameter({ { "targetDate", "2025-03-09T00:00:00.000" } }, "targetDate").date(),
        QDate(2025, 3, 9));
    EXPECT_EQ(parseDateParameter({ { "targetDate", "garbage" } }, "targetDate"), clock->now());
}

// Every page has its name and path; the exceptions of the naming rule hold; pushing by name
// opens the path; an unknown location shows the error page.
TEST_F(RouteTableTest, NamesPathsAndNavigation)
{
    const auto routes = RouteTable::routes();
    EXPECT_EQ(routes.size(), 38u);
    Navigator nav(RouteTable::routes());
    nav.resize(1000, 700);
    const std::pair<const char *, const char *> pairs[] = {
        { "mainpage", "/" },
        { "focusHistory", "/focusHistoryPage" },
        { "/TaskLeftSliderWidget", "/taskLeftSliderWidget" },
        { "sharedCategoryManagePage", "/sharedCategoryManagePage" },
        { "simplewidget", "/simpleWidgetPage" },
        { "statisticssettingpage", "/statisticSettingPage" },
        { "taskdetailpage", "/taskDetailPage" },
        { "mediumdetailpage", "/mediumDetailPage" },
        { "templateselectpage", "/templateSelectPage" },
    };
    for (const auto &[name, path] : pairs) {
        const RouteDef *r = nav.findByName(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->path, QString::fromLatin1(path)) << name;
    }
    ASSERT_TRUE(nav.pushNamed("focusHistory"));
    EXPECT_EQ(nav.currentPath(), "/focusHistoryPage");
    EXPECT_NE(qobject_cast<FocusHistoryPage *>(nav.currentPage()), nullptr);
    ASSERT_TRUE(nav.pushNamed("quadrantpage", { { "title", "重要且紧急" } }));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_TRUE(nav.pop());
    EXPECT_FALSE(nav.pop());
    nav.go("/nowhere");
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(Navigator::drawerWidth(RouteTransition::leftDrawer, 1000), 350);
    EXPECT_EQ(Navigator::drawerWidth(RouteTransition::leftDrawer, 400), 320);
    EXPECT_EQ(Navigator::drawerWidth(RouteTransition::rightDrawer, 750), 450);
    EXPECT_EQ(Navigator::drawerWidth(RouteTransition::rightDrawer, 700), 420);
}

// The side rail switches pages and remembers the page; a small window shows the bottom bar and
// no rail; switching focus off leaves the focus page for the list after the frame.
TEST_F(WorkspaceTest, SwitchesPagesAndFollowsSettings)
{
    QWidget window;
    IndexPage *index = showIndex(window, 1200);
    EXPECT_EQ(index->pageStack()->index(), 1);
    EXPECT_TRUE(index->sideRail()->isVisible());
    EXPECT_FALSE(index->bottomBar()->isVisible());

    index->sideNav()->button(IndexSideNav::calendar)->click();
    EXPECT_EQ(index->pageStack()->index(), 2);
    EXPECT_EQ(SpUtil::getInt(PageIndexNotifier::kKey, -1), 2);
    index->sideNav()->button(IndexSideNav::focus)->click();
    EXPECT_NE(qobject_cast<TomatoPage *>(index->pageStack()->page(3)), nullptr);

    globalProviderContainer().read(globalSettingProvider).saveOpenTomato(false);
    EXPECT_FALSE(index->sideNav()->button(IndexSideNav::focus)->isVisibleTo(index));
    EXPECT_EQ(index->pageStack()->index(), 3);
    settle();
    EXPECT_EQ(index->pageStack()->index(), 1);
    EXPECT_EQ(SpUtil::getInt(PageIndexNotifier::kKey, -1), 1);

    window.resize(700, 800);
    index->resize(window.size());
    settle();
    EXPECT_FALSE(index->sideRail()->isVisible());
    EXPECT_TRUE(index->bottomBar()->isVisible());
    // Trob, list, schedule and more; no focus item while focus is off.
    EXPECT_EQ(index->bottomBar()->buttons().size(), 4);
}

// The detail pane beside the lists makes its page only when an item is first opened, and keeps
// it when the item is closed again.
TEST_F(WorkspaceTest, DetailPageIsMadeWhenAnItemIsFirstOpened)
{
    QWidget window;
    IndexPage *index = showIndex(window, 1400);
    ASSERT_EQ(index->pageStack()->index(), 1);
    EXPECT_EQ(index->findChild<TaskDetailPage *>(), nullptr);

    auto &current = globalProviderContainer().read(currentTodoIndexIdProvider);
    current.setCurrentTodoIndexId(QStringLiteral("t1"));
    settle();
    auto *page = index->findChild<TaskDetailPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());

    current.clear();
    settle();
    EXPECT_EQ(index->findChild<TaskDetailPage *>(), page);
}

// The sync button asks for a sync on the user's behalf, which also sends at once what the user chose
// to retry; the workspace's own syncs (at start, on resume) do not.
TEST_F(WorkspaceTest, TheSyncButtonAsksOnTheUsersBehalf)
{
    QList<bool> asked;
    shellHooks().doAllWork = [&asked](bool userAsked) { asked.append(userAsked); };
    QWidget window;
    IndexPage *index = showIndex(window, 1200);
    EXPECT_FALSE(asked.contains(true));
    const qsizetype before = asked.size();
    index->findChild<QToolButton *>(QStringLiteral("syncButton"))->click();
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_TRUE(asked.last());
    shellHooks().doAllWork = {};
}

// After a sign-in the window builds a new workspace, which starts the live connection for the new
// user, and then deletes the one it replaces: the connection stays until the last workspace goes.
TEST_F(WorkspaceTest, LiveConnectionOutlivesAReplacedWorkspace)
{
    int disposed = 0;
    shellHooks().disposeSocketIO = [&disposed] { ++disposed; };
    QWidget window;
    auto *replaced = new IndexPage(&window);
    auto *current = new IndexPage(&window);
    delete replaced;
    EXPECT_EQ(disposed, 0) << "the replaced workspace dropped the new user's connection";
    delete current;
    EXPECT_EQ(disposed, 1);
    shellHooks().disposeSocketIO = {};
}

// The welcome pages come one after the other (flags 5 and 6 never matter), then the workspace.
TEST_F(MainPageTest, WelcomeOrder)
{
    WelcomeState s;
    EXPECT_EQ(MainPage::welcomePageFor(s), 1);
    for (int n : { 1, 2, 3, 4, 7 }) {
        s.pages[static_cast<size_t>(n - 1)] = true;
    }
    EXPECT_EQ(MainPage::welcomePageFor(s), 8);
    s.pages[7] = true;
    EXPECT_EQ(MainPage::welcomePageFor(s), std::nullopt);
    s.pages[0] = false;
    EXPECT_EQ(MainPage::welcomePageFor(s), 1);
}

// Close behaviour 1 hides to the tray; a change to 0 lets the next close end the application;
// the tray shows the window and its exit item destroys it.
TEST_F(MainPageTest, CloseBehaviourAndTray)
{
    FakeWindowManager window;
    FakeTray tray;
    MainPage page(&window, &tray);
    EXPECT_TRUE(window.prevent);
    ASSERT_EQ(tray.menu.size(), 3);
    EXPECT_EQ(tray.menu[0].label, QStringLiteral("打开Tarnwick"));
    EXPECT_TRUE(tray.menu[1].separator);
    EXPECT_EQ(tray.menu[2].key, QStringLiteral("exit_app"));

    window.visibleFlag = true;
    window.emitCloseRequested();
    EXPECT_EQ(window.calls, QStringList { "hide" });
    tray.left();
    EXPECT_TRUE(window.visibleFlag);
    EXPECT_EQ(window.focused, 1);
    tray.right();
    EXPECT_EQ(tray.popups, 1);

    globalProviderContainer().read(globalSettingProvider).saveDesktopCloseButtonBehavior(0);
    EXPECT_FALSE(window.prevent);
    window.emitCloseRequested();
    EXPECT_EQ(window.destroyed, 0); // the window closes by itself: nothing to do

    globalProviderContainer().read(globalSettingProvider).saveDesktopCloseButtonBehavior(1);
    tray.item("exit_app");
    EXPECT_EQ(window.destroyed, 1);
}

// Without a tray the close button quits whatever the close behaviour says: nothing may stay
// running that the user cannot reach.
TEST_F(MainPageTest, WithoutTrayCloseQuits)
{
    FakeWindowManager window;
    FakeTray tray;
    tray.available = false;
    MainPage page(&window, &tray);
    ASSERT_TRUE(window.prevent);
    window.visibleFlag = true;
    window.emitCloseRequested();
    EXPECT_EQ(window.calls, QStringList { "destroy" });
    EXPECT_FALSE(window.prevent);
}

// Close behaviour 0 stored while prevent-close is still on: the close turns it off and
// destroys the window.
TEST_F(MainPageTest, ExitBehaviourDestroys)
{
    FakeWindowManager window;
    FakeTray tray;
    MainPage page(&window, &tray);
    QCoro::waitFor(SpUtil::putInt(GlobalSetting::kDesktopCloseButtonBehavior, 0));
    globalProviderContainer().read(globalSettingProvider).set(GlobalSetting::load());
    window.prevent = true; // as left by a failed change
    window.emitCloseRequested();
    EXPECT_FALSE(window.prevent);
    EXPECT_EQ(window.destroyed, 1);
}

// A card-settings intent on a desktop, where no host answers: the failed host call is logged as
// an error and the card settings page still opens.
TEST_F(LaunchIntentHandlerTest, HostFailureIsLoggedAndTheWorkGoesOn)
{
    Navigator nav(RouteTable::routes());
    PackageUtil::setGlobalContext(&nav);
    LaunchIntentHandler::perform(
        { LaunchIntentSource::widget, QJsonObject { { "message", "setting" }, { "appWidgetId", "5" } } });
    PackageUtil::setGlobalContext(nullptr);
    EXPECT_EQ(nav.currentPath(), QStringLiteral("/simpleWidgetPage"));
    bool loggedError = false;
    for (const auto &[level, line] : logs) {
        loggedError |= level == LogUtil::Level::Error
            && line.startsWith(QStringLiteral("启动意图：隐藏卡片菜单失败: "));
    }
    EXPECT_TRUE(loggedError);
}
