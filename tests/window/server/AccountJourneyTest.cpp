/*
 * Runs the account page in the real window against a test server, once through a user's own
 * changes and once through a session the server ends. The tests prepare and inspect the server
 * with calls under /__test/, while the window is driven by mouse and keyboard. Both sides meet in
 * the user info provider of the global container: signing in fills it, and the tests poll it to
 * see an avatar change or a sign-out. The account must exist on the server before the window uses
 * it, and the widgets are checked after the state they follow.
 */
#include "../RealWindow.h"
#include "WindowServerSupport.h"

#include "core/account/UserInfo.h"
#include "core/account/UserInfoPageData.h"
#include "core/base/ProviderContainer.h"
#include "core/net/ApiConfig.h"
#include "core/net/ServerConnectionNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/account/AvatarCropView.h"
#include "ui/account/AvatarView.h"
#include "ui/account/ImageEditPage.h"
#include "ui/account/UserInfoPage.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/PageUtil.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The visible button of the top dialog with that text.
QAbstractButton *dialogButton(QWidget *window, const QString &text)
{
    QAbstractButton *found = nullptr;
    waitUntil([&] {
        // The loop does not stop at a match, so with several visible buttons of the same text the
        // last one in findChildren() order is returned. If none appears before the wait runs out,
        // the result is nullptr.
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && b->text() == text) {
                found = b;
            }
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

// A signed-in user opens the account page, renames the account by typing, picks a picture, moves
// and turns it in the crop editor with the mouse and keyboard, confirms it (uploaded under the
// user's prefix and shown), and signs out through the confirmation.
TEST(AccountJourney, RenameChangeAvatarAndSignOut)
{
    const QString base = windowServerBase();
    ASSERT_FALSE(base.isEmpty()) << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    ApiConfig config;
    config.baseUrl = QUrl(base);
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    config.storageBucket = QStringLiteral("test-bucket");
    config.storageEndpoint = QUrl(base + QStringLiteral("/cos/test-bucket"));
    config.storagePublicUrl = QUrl(base + QStringLiteral("/cos/test-bucket"));
    // The configuration is set before the window starts, so that nothing started with the window
    // reads other addresses.
    ApiConfig::setCurrent(config);
    MainWindow *window = startWindow(
        { .returning = true, .size = QSize(1200, 800), .prepareProfile = seenTheServerStartDialogs });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    IndexPage *index = passWelcomePages(window);
    ASSERT_NE(index, nullptr);

    const qint64 userId = freshServerUserId();
    const QString token = QStringLiteral("journey-%1").arg(userId);
    // The server gets the account and its token before the window is signed in with the same pair.
    // In the other order the window's first requests could carry a token the server does not know.
    windowServerCall(QStringLiteral("/__test/account"), { { "userId", userId }, { "username", "Before" } });
    windowServerCall(QStringLiteral("/__test/user"), { { "userId", userId }, { "token", token } });
    UserInfo signedIn;
    signedIn.userId = userId;
    signedIn.username = QStringLiteral("Before");
    signedIn.token = token;
    // saveUserInfo() is a coroutine. Waiting for it here means the sign-in is finished before the
    // account page opens.
    QCoro::waitFor(globalProviderContainer().read(userInfoProvider).saveUserInfo(signedIn));

    PageUtil::openPage(index, QStringLiteral("userinfopage"));
    UserInfoPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = findShown<UserInfoPage>(window)) != nullptr; }));
    QLabel *name = findShown<QLabel>(page, QStringLiteral("usernameValue"));
    // The picture is taken only when the assertion fails, because the streamed message is not
    // evaluated otherwise.
    ASSERT_TRUE(waitUntil([&] { return name->text() == QStringLiteral("Before"); }))
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "account-page"));

    click(findShown<QWidget>(page, QStringLiteral("usernameRow")));
    QLineEdit *field = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (field = findShown<QLineEdit>(window, QStringLiteral("dialogTextField"))); }));
    click(field);
    // Selecting everything first makes the typed text replace the old name. Without it the field
    // would hold both and the exact comparison below would fail.
    pressKeys({ QStringLiteral("ctrl+a") });
    typeText(QStringLiteral("After2025"));
    ASSERT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("After2025"); }))
        << qPrintable(field->text());
    click(dialogButton(window, QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return name->text() == QStringLiteral("After2025"); }, 20000));
    // The label alone could show a name kept only in the window, so the server is asked what it
    // stored.
    EXPECT_EQ(windowServerCall(QStringLiteral("/__test/account/state"), { { "userId", userId } })
                  .value(QStringLiteral("username"))
                  .toString(),
        QStringLiteral("After2025"));

    // The picker is replaced before the avatar row is clicked, so no file dialog opens. This one
    // hands over its picture at once, within the call. At 300 by 200 the picture is wider than it
    // is high.
    UserInfoPage::setImagePicker([](QWidget *, std::function<void(const QImage &)> picked) {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(QColor(60, 140, 90));
        picked(picture);
    });
    click(findShown<QWidget>(page, QStringLiteral("avatarRow")));
    AvatarCropView *crop = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (crop = findShown<AvatarCropView>(window)) != nullptr; }));
    // A copy taken before the drag, as edits() is read again afterwards to compare with it.
    const AvatarEdits first = crop->edits();
    const QRect area = steadyGlobalRect(crop);
    // The drag goes 60 pixels to the right and 0 down. The picture follows the mouse, so the
    // crop's left edge moves to a smaller x.
    dragFromTo(area.center(), area.center() + QPoint(60, 0));
    EXPECT_TRUE(waitUntil([&] { return crop->edits().crop.x() < first.crop.x(); }))
        << "a drag to the right shows more of the picture's left";
    pressKeys({ QStringLiteral("r") });
    EXPECT_TRUE(waitUntil([&] { return crop->edits().rotation == 90; }))
        << "the key did not reach the editor";
    click(findShown<QAbstractButton>(window, QStringLiteral("confirmCrop")));
    // For user 42 the prefix ends in /cos/test-bucket/42/. The closing slash matters: without it
    // an address under 421/ would match too.
    const QString prefix = base + QStringLiteral("/cos/test-bucket/%1/").arg(userId);
    ASSERT_TRUE(waitUntil(
        [&] { return globalProviderContainer().read(userInfoProvider).value().avatar.startsWith(prefix); },
        20000));
    AvatarView *avatar = findShown<AvatarView>(page, QStringLiteral("avatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(waitUntil([&] { return avatar->state() == AvatarView::State::shown; }));
    // findChild() also finds a hidden widget, unlike a search for shown ones. So a missing avatar
    // button fails here, and one that stays hidden fails in the wait below.
    AvatarView *rail = window->findChild<AvatarView *>(QStringLiteral("userAvatarPicture"));
    ASSERT_NE(rail, nullptr);
    EXPECT_TRUE(waitUntil([&] { return rail->isVisible() && rail->state() == AvatarView::State::shown; }))
        << "the workspace's avatar button does not show the new picture";
    // The picker is set on the class and not on this page, so it would outlast the page if it were
    // not cleared.
    UserInfoPage::setImagePicker({});

    click(findShown<QWidget>(page, QStringLiteral("signOut")));
    QAbstractButton *ok = dialogButton(window, QStringLiteral("确定"));
    ASSERT_NE(ok, nullptr);
    click(ok);
    EXPECT_TRUE(waitUntil(
        [&] { return !globalProviderContainer().read(userInfoProvider).value().isLogin(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return !findShown<UserInfoPage>(window); }));
    // The pointer found before the sign-out is used again, so the picture is expected to be hidden
    // by then, not deleted.
    EXPECT_TRUE(waitUntil([&] { return !rail->isVisible(); }))
        << "the signed-out workspace still shows the avatar";
}

// The server ends the session while the account page is open. The next upload is refused with
// 20002, and that alone (the window is not activated again) signs the user out: the account page
// closes, nothing offers 退出登录 or 注销账号 any more, and the health probe and its offline mark
// end with the session.
TEST(AccountJourney, SessionEndedByTheServerSignsOutAndClosesTheAccountPage)
{
    ASSERT_FALSE(windowServerBase().isEmpty()) << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    const qint64 userId = freshServerUserId();
    MainWindow *window = signedInWindow(userId, QStringLiteral("ended"), QStringLiteral("会话"));
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    IndexPage *index = findShown<IndexPage>(window);
    ASSERT_NE(index, nullptr);
    PageUtil::openPage(index, QStringLiteral("userinfopage"));
    UserInfoPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = findShown<UserInfoPage>(window)) != nullptr; }));
    QLabel *name = findShown<QLabel>(page, QStringLiteral("usernameValue"));
    ASSERT_TRUE(waitUntil([&] { return name->text() == QStringLiteral("会话"); }))
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "session-account-page"));

    // This changes the server only. The window still counts as signed in until one of its requests
    // is refused, and the task added next gives it something to upload.
    windowServerCall(QStringLiteral("/__test/account/revoke"), { { "userId", userId } });
    QCoro::waitFor(coreDataOperations().add(Todo { .title = QStringLiteral("会话结束后的任务"), .type = 1 }));

    // Held by reference, so each poll below reads the provider's current value and not the one
    // from before the sign-out.
    UserInfoNotifier &user = globalProviderContainer().read(userInfoProvider);
    EXPECT_TRUE(waitUntil([&] { return !user.value().isLogin(); }, 30000))
        << "the refused upload did not sign the user out";
    EXPECT_TRUE(waitUntil([&] { return !findShown<UserInfoPage>(window); }))
        << "the account page stays open after the sign-out: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "session-page-stays"));
    // One look is enough for these two, because the wait above has already seen the page go.
    EXPECT_EQ(findShown<QWidget>(window, QStringLiteral("signOut")), nullptr);
    EXPECT_EQ(findShown<QWidget>(window, QStringLiteral("deleteAccount")), nullptr);
    const ServerConnectionNotifier &connection = globalProviderContainer().read(serverConnectionProvider);
    // Both must hold in the same poll: a stopped probe with the offline mark still set would not
    // do. Any status other than offline is accepted.
    EXPECT_TRUE(waitUntil([&] {
        return !connection.isPeriodicProbeActive() && connection.value().status != ServerConnectionStatus::offline;
    })) << "the probe or its offline mark outlived the session";
}
