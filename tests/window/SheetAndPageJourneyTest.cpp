#include "RealWindow.h"

#include "common/Drive.h"
#include "core/base/SpUtil.h"
#include "core/me/WelcomeState.h"
#include "ui/account/LoginPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Counts the mouse releases the application receives from the window system.
class ReleaseCounter : public QObject
{
public:
    int releases = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each release from the window system reaches the window's QWindow once.
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType()) {
            ++releases;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The login page's picture side moves the window when dragged, as its bar's empty part does: the
// window has no system title bar.
TEST(SheetAndPageJourney, LoginPictureMovesTheWindow)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(1200, 800) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    ASSERT_TRUE(Navigator::root()->pushNamed(RouteTable::nameOf(QStringLiteral("LoginPage"))));
    LoginPage *login = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (login = findShown<LoginPage>(window)) && login->leftPage()->isVisible(); }))
        << "the login page with its picture never showed";
    const QRect picture = steadyGlobalRect(login->leftPage());
    const QPoint before = window->geometry().topLeft();
    const QPoint grip = picture.center();
    dragFromTo(grip, grip + QPoint(60, 40));
    EXPECT_TRUE(waitUntil([&] { return window->geometry().topLeft() == before + QPoint(60, 40); }))
        << "the window did not follow the drag: it is at " << window->geometry().x() << ","
        << window->geometry().y() << ", it was at " << before.x() << "," << before.y();
}

// A double click on page 7's "确认添加" passes page 7 only: page 8, whose own "确认添加" lies under
// the pointer when the second click comes, stays on screen.
TEST(SheetAndPageJourney, DoubleClickPassesOneWelcomePage)
{
    MainWindow *window = startWindow({ .size = QSize(1280, 800), .prepareProfile = [] {
        for (int n : { 1, 2, 3, 4 }) {
            drive(SpUtil::putBool(WelcomeState::key(n), true));
        }
    } });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    QWidget *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirm = findShown<QWidget>(window, QStringLiteral("welcomeConfirm"));
        return confirm && confirm->window()->findChild<QWidget *>(QStringLiteral("WelcomePage7"));
    })) << "welcome page 7 never showed";
    QWidget *page7 = window->findChild<QWidget *>(QStringLiteral("WelcomePage7"));
    ASSERT_NE(page7, nullptr);
    ReleaseCounter counter;
    qApp->installEventFilter(&counter);
    doubleClickAt(steadyGlobalRect(confirm).center());
    // Both clicks have reached the application.
    ASSERT_TRUE(waitUntil([&] { return counter.releases >= 2; })) << "the double click never arrived";
    qApp->removeEventFilter(&counter);
    QWidget *page8 = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page8 = findShown<QWidget>(window, QStringLiteral("WelcomePage8"))); }))
        << "page 7 was not passed";
    EXPECT_NE(findShown<QWidget>(window, QStringLiteral("welcomeConfirm")), nullptr)
        << "the second click passed page 8 unseen";
}
