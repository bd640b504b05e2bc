#include "RealWindow.h"

#include "ui/account/LoginPage.h"
#include "ui/me/MePage.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/ModalHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

// A guest in the smallest window: 我的 from the rail's avatar, its 登录, then 去登录 in the
// 「需要登录」 prompt. The cards close and the sign-in page is in front in the active window, so
// Escape leaves it, back to the workspace the user came from.
TEST(SignInJourney, GoingToSignInFromTheMeCardClosesTheCards)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(800, 600) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    auto *avatar = findShown<QAbstractButton>(window, QStringLiteral("avatar"));
    ASSERT_NE(avatar, nullptr);
    click(avatar);
    MePage *me = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (me = findShown<MePage>(window)) != nullptr; }))
        << "我的 did not open";
    QWidget *signIn = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (signIn = findShown<QWidget>(me, QStringLiteral("meLoginChip"))) != nullptr;
    })) << "我的 shows no 登录 for a guest";
    click(signIn);
    QAbstractButton *goSignIn = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        ModalLayer *top = ModalHost::of(window)->topLayer();
        goSignIn = top ? findShown<QAbstractButton>(top, QStringLiteral("dialogOk")) : nullptr;
        return goSignIn && !findShown<MePage>(top);
    })) << "the 需要登录 prompt did not open";
    click(goSignIn);

    ASSERT_TRUE(waitUntil([&] { return findShown<LoginPage>(window) != nullptr; }))
        << "the sign-in page did not open";
    EXPECT_TRUE(waitUntil([&] { return ModalHost::of(window)->layers().isEmpty(); }))
        << "a card is still open over the sign-in page; picture "
        << keepPicture(grabScreen(globalRect(window)), QStringLiteral("sign-in-under-card")).toStdString();
    EXPECT_EQ(QApplication::activeWindow(), window);

    pressKeys({ QStringLiteral("Escape") });
    EXPECT_TRUE(waitUntil([&] {
        return !findShown<LoginPage>(window) && Navigator::root()->depth() == 1
            && findShown<IndexPage>(window) && !findShown<MePage>(window);
    })) << "Escape did not leave the sign-in page for the workspace";
    EXPECT_TRUE(window->isVisible()) << "the window closed";
}
