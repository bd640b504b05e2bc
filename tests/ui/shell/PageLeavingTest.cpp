#include "../../core/shell/ShellTestSupport.h"
#include "common/LeaveKeys.h"

#include "core/shell/PackageUtil.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/ModalHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// The application's window with a router of three pages: the first one, a page with a field and
// a list (which takes every press), and a page whose own close control counts its presses.
class PageLeavingTest : public tarnwick::test::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        std::vector<RouteDef> routes;
        routes.push_back({ QStringLiteral("/"), QStringLiteral("first"), RouteTransition::plain,
            [](const RouteArgs &) { return new QWidget; } });
        routes.push_back({ QStringLiteral("/form"), QStringLiteral("form"), RouteTransition::plain,
            [](const RouteArgs &) {
                auto *page = new QWidget;
                auto *column = new QVBoxLayout(page);
                column->addWidget(new QLineEdit(QStringLiteral("ab"), page));
                auto *list = new QListWidget(page);
                list->addItems({ QStringLiteral("一"), QStringLiteral("二") });
                column->addWidget(list);
                return page;
            } });
        routes.push_back({ QStringLiteral("/closing"), QStringLiteral("closing"), RouteTransition::plain,
            [this](const RouteArgs &) {
                auto *page = new QWidget;
                auto *close = new QPushButton(QStringLiteral("关闭"), page);
                markAsLeaveControl(close);
                QObject::connect(close, &QPushButton::clicked, page, [this] {
                    ++closePresses;
                    nav->pop();
                });
                return page;
            } });
        window = new MainWindow;
        window->resize(900, 600);
        nav = new Navigator(std::move(routes));
        window->setContent(nav, nullptr);
        PackageUtil::setGlobalContext(nav);
        nav->go(QStringLiteral("/"));
        window->show();
        QApplication::setActiveWindow(window);
        settle();
    }
    void TearDown() override
    {
        PackageUtil::setGlobalContext(nullptr);
        delete window;
        ShellFixture::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }
    // A key pressed where the keyboard's keys go: the focused control, else the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == window ? focused : static_cast<QWidget *>(window), key,
            modifiers);
        settle();
    }
    MainWindow *window = nullptr;
    Navigator *nav = nullptr;
    int closePresses = 0;
};
} // namespace

// Every key a desktop user presses to go back leaves the page on top, whether a control or
// nothing has the focus, and the first page stays; a field keeps Backspace for its text.
TEST_F(PageLeavingTest, EveryBackKeyLeavesThePageOnTop)
{
    for (const LeaveKey &row : kLeaveKeys) {
        for (const bool focusInList : { true, false }) {
            SCOPED_TRACE(std::string(row.name) + (focusInList ? " in the list" : " with no focus"));
            ASSERT_TRUE(nav->pushNamed(QStringLiteral("form")));
            settle();
            if (focusInList) {
                nav->currentPage()->findChild<QListWidget *>()->setFocus();
            } else if (QWidget *focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
            press(row.key, row.modifiers);
            EXPECT_EQ(nav->depth(), 1);
            EXPECT_TRUE(window->isVisible());
        }
        press(row.key, row.modifiers);
        EXPECT_EQ(nav->depth(), 1) << "the first page has nothing to go back to";
    }

    ASSERT_TRUE(nav->pushNamed(QStringLiteral("form")));
    settle();
    auto *field = nav->currentPage()->findChild<QLineEdit *>();
    field->setFocus();
    press(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(nav->depth(), 2);
    press(Qt::Key_Escape);
    EXPECT_EQ(nav->depth(), 1) << "Escape goes on from a field";
}

// The keys press the page's own close control, so the page ends as that control ends it.
TEST_F(PageLeavingTest, KeysPressThePagesOwnControl)
{
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("closing")));
    settle();
    press(Qt::Key_Escape);
    EXPECT_EQ(closePresses, 1);
    EXPECT_EQ(nav->depth(), 1);
}

// The mouse's back button leaves the page wherever the pointer is, over a list that takes every
// press too; with a dialog open it closes the dialog first, as Escape does, also when the dialog
// lost the keyboard focus.
TEST_F(PageLeavingTest, MouseBackButtonAndDialogsFirst)
{
    ASSERT_TRUE(nav->pushNamed(QStringLiteral("form")));
    settle();
    auto *list = nav->currentPage()->findChild<QListWidget *>();
    QTest::mouseClick(list->viewport(), Qt::BackButton, {}, QPoint(10, 10));
    settle();
    EXPECT_EQ(nav->depth(), 1);

    ASSERT_TRUE(nav->pushNamed(QStringLiteral("form")));
    settle();
    ModalHost::Options options;
    options.place = [](const QSize &) { return QRect(300, 200, 300, 200); };
    QPointer<ModalLayer> dialog = ModalHost::of(window)->push(new QWidget, options);
    settle();
    QTest::mouseClick(window, Qt::BackButton, {}, QPoint(450, 300));
    settle();
    EXPECT_TRUE(!dialog || !dialog->isOpen());
    EXPECT_EQ(nav->depth(), 2) << "the page stays while a dialog was there to close";

    dialog = ModalHost::of(window)->push(new QWidget, options);
    settle();
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    press(Qt::Key_Escape);
    EXPECT_TRUE(!dialog || !dialog->isOpen());
    EXPECT_EQ(nav->depth(), 2);
}
