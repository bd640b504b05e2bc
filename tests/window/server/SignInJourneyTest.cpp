#include "../../server/peer/PeerProcess.h"
#include "../RealWindow.h"
#include "WindowServerSupport.h"

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/net/ApiConfig.h"
#include "core/net/SocketIOHelper.h"
#include "core/sync/UnsentChanges.h"
#include "ui/account/LoginPage.h"
#include "ui/account/QrCodeView.h"
#include "ui/account/RightLoginPage.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/SyncOrConnectionIndicator.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The window on a returning profile, its client pointed at the test server, with the workspace
// shown to a guest.
IndexPage *guestWorkspace(MainWindow **window)
{
    const QString base = windowServerBase();
    EXPECT_FALSE(base.isEmpty()) << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    if (base.isEmpty()) {
        return nullptr;
    }
    ApiConfig config;
    config.baseUrl = QUrl(base);
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    config.storagePublicUrl = QUrl(base + QStringLiteral("/cos/test-bucket"));
    ApiConfig::setCurrent(config);
    *window = startWindow(
        { .returning = true, .size = QSize(1200, 800), .prepareProfile = seenTheServerStartDialogs });
    return *window ? passWelcomePages(*window) : nullptr;
}

// Opens the login page the way a guest does: "立即登录" on the banner over the list.
LoginPage *openLoginPage(MainWindow *window)
{
    QPushButton *signIn = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (b->isVisible() && b->text() == QStringLiteral("立即登录")) {
                signIn = b;
            }
        }
        return signIn != nullptr;
    })) << "a guest sees no way to sign in";
    if (!signIn) {
        return nullptr;
    }
    click(signIn);
    LoginPage *page = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (page = findShown<LoginPage>(window)) != nullptr; }))
        << "the login page did not open: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "after-sign-in-click"));
    return page;
}

UserInfo currentUser()
{
    return globalProviderContainer().read(userInfoProvider).value();
}

// Signed in as `userId`, as the window shows it: the login page has gone back to the workspace
// and the guest banner is no longer shown.
void expectSignedInAs(MainWindow *window, qint64 userId)
{
    EXPECT_TRUE(waitUntil([&] { return currentUser().isLogin(); }, 20000)) << "nobody was signed in";
    EXPECT_EQ(currentUser().userId, userId);
    EXPECT_TRUE(waitUntil([&] { return !findShown<LoginPage>(window) && findShown<IndexPage>(window); }))
        << "the window stayed on the login page";
    EXPECT_TRUE(waitUntil([&] { return !findShown<QWidget>(window, QStringLiteral("guestBanner")); }))
        << "the workspace still shows the guest banner";
}

// Signs a fresh user in by a text-message code typed into the login page, as a guest does:
// 「其它登录方式」, the number, the code the server sent. Gives the user's id (0 on failure).
qint64 signInByTextMessage(MainWindow *window)
{
    const qint64 owner = freshServerUserId();
    const QString number
        = QStringLiteral("15") + QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
    windowServerCall(QStringLiteral("/__test/account"), { { "userId", owner }, { "phone", number } });

    LoginPage *page = openLoginPage(window);
    if (!page) {
        return 0;
    }
    // Once the QR card has its code the page has settled where it opened.
    if (!waitUntil([&] { return page->panel()->qrState() == 0; })) {
        ADD_FAILURE() << "no QR code came";
        return 0;
    }
    QPushButton *otherWay = findShown<QPushButton>(page, QStringLiteral("otherWay"));
    if (!otherWay) {
        ADD_FAILURE() << "no 其它登录方式";
        return 0;
    }
    click(otherWay);
    QLineEdit *phone = nullptr;
    if (!waitUntil([&] { return (phone = findShown<QLineEdit>(page, QStringLiteral("phone"))); })) {
        ADD_FAILURE() << "the code page did not show: "
                      << qPrintable(keepPicture(grabScreen(globalRect(window)), "after-other-way"));
        return 0;
    }
    click(phone);
    typeText(number);
    EXPECT_TRUE(waitUntil([&] { return phone->text() == number; })) << qPrintable(phone->text());
    click(findShown<QPushButton>(page, QStringLiteral("getCode")));
    if (!waitUntil([&] { return page->panel()->countdown() > 0; }, 20000)) {
        ADD_FAILURE() << "no code was sent";
        return 0;
    }
    const QJsonArray codes
        = windowServerCall(QStringLiteral("/__test/sms/inbox"), { { "phone", number }, { "atLeast", 1 } })
              .value(QStringLiteral("codes"))
              .toArray();
    if (codes.isEmpty()) {
        ADD_FAILURE() << "the server sent no code";
        return 0;
    }
    const QString code = codes.last().toString();
    QLineEdit *codeField = findShown<QLineEdit>(page, QStringLiteral("code"));
    if (!codeField) {
        ADD_FAILURE() << "no code field";
        return 0;
    }
    // Sending the code moved the focus to the code field.
    EXPECT_TRUE(waitUntil([&] { return codeField->hasFocus(); }));
    click(codeField);
    typeText(code);
    EXPECT_TRUE(waitUntil([&] { return codeField->text() == code; })) << qPrintable(codeField->text());
    click(findShown<QPushButton>(page, QStringLiteral("codeLogin")));
    return owner;
}

} // namespace

// A guest opens the login page, the QR code appears on the screen, a phone scans it (the card
// asks for the confirmation on the phone) and confirms it: the window signs that user in and
// returns to the workspace.
TEST(SignInJourney, QrCodeScannedAndConfirmedOnThePhone)
{
    MainWindow *window = nullptr;
    IndexPage *index = guestWorkspace(&window);
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(index, nullptr);
    LoginPage *page = openLoginPage(window);
    ASSERT_NE(page, nullptr);
    QrCodeView *qr = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        qr = findShown<QrCodeView>(page);
        return qr && page->panel()->qrState() == 0 && !qr->text().isEmpty();
    })) << "no QR code came";
    const ColourCensus code = census(grabScreen(globalRect(qr)));
    EXPECT_TRUE(showsContentOn(code, Qt::white)) << qPrintable(keepPicture(code.image, "qr-code"));

    // What the phone reads from the code: the prefix, then the temporary token.
    const QString prefix = RightLoginPage::qrText(QString());
    ASSERT_TRUE(qr->text().startsWith(prefix));
    const QString tempToken = qr->text().mid(prefix.size());
    const qint64 phoneUser = freshServerUserId();
    windowServerCall(QStringLiteral("/__test/account"),
        { { "userId", phoneUser }, { "token", QStringLiteral("phone-%1").arg(phoneUser) },
            { "username", QStringLiteral("扫码用户") } });
    EXPECT_TRUE(windowServerCall(
        QStringLiteral("/__test/qr/scan"), { { "tempToken", tempToken }, { "userId", phoneUser } })
                    .value(QStringLiteral("ok"))
                    .toBool());
    EXPECT_TRUE(waitUntil([&] { return page->panel()->qrState() == 1; }))
        << "the card did not ask for the confirmation on the phone";
    EXPECT_FALSE(currentUser().isLogin()) << "a scan alone signs nobody in";

    EXPECT_TRUE(windowServerCall(
        QStringLiteral("/__test/qr/confirm"), { { "tempToken", tempToken }, { "userId", phoneUser } })
                    .value(QStringLiteral("ok"))
                    .toBool());
    expectSignedInAs(window, phoneUser);
    EXPECT_EQ(currentUser().username, QStringLiteral("扫码用户"));
}

// A guest switches to the text-message page, types the number, asks for a code, types the code
// the phone received and signs in to the number's account. From then on the live connection runs
// with the new sign-in: a task made on the user's other device arrives in this window's list by
// itself, without a restart or a press of the sync button.
TEST(SignInJourney, TextMessageCodeTypedIn)
{
    MainWindow *window = nullptr;
    IndexPage *index = guestWorkspace(&window);
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(index, nullptr);
    const qint64 owner = signInByTextMessage(window);
    ASSERT_NE(owner, 0);
    expectSignedInAs(window, owner);

    ASSERT_TRUE(waitUntil([] { return SocketIOHelper::instance().isConnected(); }, 20000))
        << "the live connection never reached the server after the sign-in";
    // Registered as this user: the server knows where to announce the other device's changes.
    EXPECT_EQ(
        windowServerCall(QStringLiteral("/__test/socket/state"), { { "userId", owner }, { "registers", 1 } })
            .value(QStringLiteral("connected"))
            .toInt(),
        1);
    PeerProcess other;
    ASSERT_TRUE(startConnectedPeer(other, owner, currentUser().token.value())) << qPrintable(other.logTail());
    const QString title = QStringLiteral("Pick up the parcel q4");
    ASSERT_TRUE(other.call({ { "cmd", "type" }, { "title", title } }).value(QStringLiteral("ok")).toBool())
        << qPrintable(other.logTail());
    EXPECT_TRUE(waitUntil([&] { return listShows(window, title); }, 30000))
        << "the task made on the other device did not arrive: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "after-task-elsewhere"));
}

// Signed in, a task typed into the entry panel reaches the server, and the sync mark is green once
// nothing waits for upload here. (The amber "waiting" state lasts about the upload's one-second
// debounce and the mark asks once a second, so a picture of it would be a matter of timing.)
TEST(SignInJourney, SignedInTaskReachesTheServerAndTheMarkTurnsGreen)
{
    MainWindow *window = nullptr;
    IndexPage *index = guestWorkspace(&window);
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(index, nullptr);
    const qint64 owner = signInByTextMessage(window);
    ASSERT_NE(owner, 0);
    expectSignedInAs(window, owner);

    ASSERT_TRUE(sendThroughEntryPanel(window, findShown<QToolButton>(window, QStringLiteral("listAdd")),
        QStringLiteral("Call the bank xr8")));

    const auto shownMark = [&]() -> SyncOrConnectionIndicator * {
        for (SyncOrConnectionIndicator *mark : window->findChildren<SyncOrConnectionIndicator *>()) {
            if (mark->isVisible()) {
                return mark;
            }
        }
        return nullptr;
    };
    const auto serverHasTask = [&] {
        const QJsonArray tasks
            = windowServerCall(QStringLiteral("/__test/sync/records"), { { "userId", owner } })
                  .value(QStringLiteral("todo"))
                  .toArray();
        for (const QJsonValue &t : tasks) {
            if (t.toObject().value(QStringLiteral("title")).toString().contains(QStringLiteral("xr8"))) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(serverHasTask, 30000)) << "the task never reached the server";
    EXPECT_TRUE(waitUntil(
        [&] {
            const bool unsent = QCoro::waitFor(UnsentChanges::any(owner));
            SyncOrConnectionIndicator *mark = shownMark();
            return !unsent && mark && !mark->showsSpinner() && mark->display() == ConnectionDisplay::online;
        },
        20000))
        << "the mark did not turn green: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "sync-mark-after-upload"));
}
