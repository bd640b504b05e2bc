#include "../lists/SidePanelTestSupport.h"

#include "core/me/WelcomeState.h"
#include "core/shell/ThemeInfo.h"
#include "ui/me/WelcomeCardGrid.h"
#include "ui/me/WelcomePage4.h"
#include "ui/me/WelcomePage7.h"
#include "ui/me/WelcomePage8.h"
#include "ui/me/WelcomeWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainPage.h"

#include <QPushButton>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class WelcomeFlowTest : public ListsFixture
{
protected:
    MainPage *showMain()
    {
        auto *main = new MainPage(nullptr, nullptr, window);
        main->setGeometry(0, 0, window->width(), window->height());
        main->show();
        settle();
        return main;
    }
    static QString shownName(MainPage *main) { return main->currentView()->objectName(); }
    static QList<CategoryEntity> roots()
    {
        CategoryQueryDTO query { .userId = -1 };
        query.parentIndexIdList = { QString() };
        return drive(CategoryDao::instance().getCategoryList(query));
    }
    static QList<Todo> repeatingTasks()
    {
        CoreDataQueryDTO query { .userId = -1 };
        query.repeatModeList = { 1 };
        return drive(CoreDataDao::instance().queryCoreDataList(query));
    }
    // Waits (on the event loop, not a clock) until the started creations have stored `categories`
    // root categories and `tasks` repeating tasks.
    static bool waitForSamples(int categories, int tasks)
    {
        return QTest::qWaitFor(
            [&] { return roots().size() == categories && repeatingTasks().size() == tasks; }, 10000);
    }
    // The main page of a profile that has passed welcome pages 1 to 4: it shows page 7.
    MainPage *showFromPage7()
    {
        for (int n : { 1, 2, 3, 4 }) {
            drive(SpUtil::putBool(WelcomeState::key(n), true));
        }
        globalProviderContainer().read(welcomeStateProvider).set(WelcomeState::load());
        return showMain();
    }
    static void resetWelcome(std::initializer_list<int> pages)
    {
        for (int n : pages) {
            drive(SpUtil::putBool(WelcomeState::key(n), false));
        }
        globalProviderContainer().read(welcomeStateProvider).set(WelcomeState::load());
    }
};

} // namespace

// A first start walks through pages 1 to 4, 7 and 8 by their buttons: the chosen theme is
// applied and stored, the marked categories and tasks are created, then the workspace shows.
TEST_F(WelcomeFlowTest, FirstStartWalksThroughTheWelcomePages)
{
    MainPage *main = showMain();
    for (int n : { 1, 2, 3 }) {
        ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage%1").arg(n));
        click(main->currentView()->findChild<QPushButton *>(QStringLiteral("welcomeNext")));
    }
    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage4"));
    auto *page4 = static_cast<WelcomePage4 *>(main->currentView());
    ASSERT_EQ(page4->grid()->cards().size(), 14);
    click(page4->grid()->cards().at(3));
    EXPECT_EQ(globalProviderContainer().read(themeInfoProvider).value().themeEntityInt, 3);
    SpUtil::flush();
    EXPECT_EQ(SpUtil::getInt(ThemeInfoNotifier::kIndexKey, -1), 3);

    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage7"));
    auto *page7 = static_cast<WelcomePage7 *>(main->currentView());
    ASSERT_EQ(page7->grid()->cards().size(), 11);
    for (int i : { 0, 4, 10, 4 }) {
        click(page7->grid()->cards().at(i));
    }
    EXPECT_TRUE(page7->entries().at(0).selected);
    EXPECT_FALSE(page7->entries().at(4).selected);
    click(page7->confirmButton());

    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage8"));
    auto *page8 = static_cast<WelcomePage8 *>(main->currentView());
    click(page8->grid()->cards().at(0));
    click(page8->grid()->cards().at(7));
    click(page8->confirmButton());
    EXPECT_NE(qobject_cast<IndexPage *>(main->currentView()), nullptr);
    ASSERT_TRUE(waitForSamples(2, 2));

    QStringList titles;
    for (const CategoryEntity &c : roots()) {
        titles << c.title;
    }
    EXPECT_EQ(titles, QStringList({ "工作", "总结" }));
    QStringList tasks;
    for (const Todo &t : repeatingTasks()) {
        tasks << t.title;
    }
    tasks.sort();
    EXPECT_EQ(tasks, QStringList({ "晨读", "月总结" }));
    for (int n : { 1, 2, 3, 4, 7, 8 }) {
        EXPECT_TRUE(SpUtil::getBool(WelcomeState::key(n), false)) << n;
    }

    // The flow repeated with the same choices creates nothing a second time.
    resetWelcome({ 7, 8 });
    settle();
    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage7"));
    page7 = static_cast<WelcomePage7 *>(main->currentView());
    page7->toggle(0);
    page7->toggle(10);
    page7->confirm();
    settle();
    page8 = static_cast<WelcomePage8 *>(main->currentView());
    page8->toggle(0);
    page8->confirm();
    // A second press before the page has gone does nothing either.
    page8->confirm();
    EXPECT_TRUE(waitForSamples(2, 2));
    waitForData();
    EXPECT_EQ(roots().size(), 2);
    EXPECT_EQ(repeatingTasks().size(), 2);
}

// "跳过" passes a page and creates nothing; a restart resumes at the first page not yet passed.
TEST_F(WelcomeFlowTest, SkipCreatesNothingAndARestartResumes)
{
    MainPage *main = showFromPage7();
    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage7"));
    click(static_cast<WelcomePage7 *>(main->currentView())->skipButton());
    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage8"));
    click(static_cast<WelcomePage8 *>(main->currentView())->skipButton());
    waitForData();
    EXPECT_TRUE(roots().isEmpty());
    EXPECT_TRUE(repeatingTasks().isEmpty());
    EXPECT_NE(qobject_cast<IndexPage *>(main->currentView()), nullptr);
}

// A double click on page 7's "确认添加" passes page 7 only: its second click, which the window
// system hands to whatever lies under the pointer once page 8 shows (its own "确认添加"), does not
// pass page 8 unseen.
TEST_F(WelcomeFlowTest, DoubleClickPassesOnePageOnly)
{
    MainPage *main = showFromPage7();
    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage7"));
    QTest::mouseClick(static_cast<WelcomePage7 *>(main->currentView())->confirmButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(shownName(main), QStringLiteral("WelcomePage8"));
    // The second press of the double click, as a widget receives it, then its release.
    QWidget *under = static_cast<WelcomePage8 *>(main->currentView())->confirmButton();
    const QPointF at = QRectF(under->rect()).center();
    for (QEvent::Type type : { QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, at, under->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonDblClick ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &event);
    }
    settle();
    EXPECT_EQ(shownName(main), QStringLiteral("WelcomePage8"));
    // A single click still passes it.
    QTest::mouseClick(under, Qt::LeftButton);
    settle();
    EXPECT_NE(qobject_cast<IndexPage *>(main->currentView()), nullptr);
}
