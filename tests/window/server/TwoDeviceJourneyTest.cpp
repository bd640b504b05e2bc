/*
 * Drives a real window and a separate peer process, both signed in as one fresh user of the test
 * server, and follows a task out to the peer and its edit back. The server learns the user and
 * token first; the same pair is then written into the window's settings before it starts, so no
 * login page is involved. The window gets real clicks and typing, while the peer is steered with
 * JSON commands.
 */
#include "../../server/peer/PeerProcess.h"
#include "../RealWindow.h"
#include "WindowServerSupport.h"

#include "core/base/SpUtil.h"
#include "core/lists/TaskListModel.h"
#include "core/net/ApiConfig.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// This window signed in as `userId` with `token` from its start, its client pointed at the test
// server; the workspace shown.
IndexPage *signedInWorkspace(MainWindow **window, qint64 userId, const QString &token)
{
    ApiConfig config;
    config.baseUrl = QUrl(windowServerBase());
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    config.storagePublicUrl = QUrl(windowServerBase() + QStringLiteral("/cos/test-bucket"));
    // Set before startWindow, so that the window's client has the test server's address from its
    // first request.
    ApiConfig::setCurrent(config);
    static qint64 s_userId = 0;
    static QString s_token;
    // The prepareProfile lambda captures nothing and reads the user and token through these
    // statics, so they must be filled before startWindow is called.
    s_userId = userId;
    s_token = token;
    *window = startWindow(
        { .returning = true, .size = QSize(1200, 800), .prepareProfile = [] {
             seenTheServerStartDialogs();
             // The token store moves a token left in the settings into its own place.
             QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), s_userId));
             QCoro::waitFor(SpUtil::putString(QStringLiteral("token"), s_token));
             // The window's id starts with "window-" and the peer's with "other-", each with a new
             // UUID, so the server can tell the two devices of one user apart.
             QCoro::waitFor(SpUtil::putString(QStringLiteral("device_id"),
                 QStringLiteral("window-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
         } });
    return *window ? passWelcomePages(*window) : nullptr;
}

} // namespace

// A task typed into this window's entry panel shows in the list of the user's other device, and
// that device's edit of its title replaces it in this window's list, with nobody asking for a sync.
TEST(TwoDeviceJourney, TaskTypedHereShowsThereAndTheEditThereShowsHere)
{
    ASSERT_FALSE(windowServerBase().isEmpty())
        << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    const qint64 userId = freshServerUserId();
    const QString token = QStringLiteral("token-") + QUuid::createUuid().toString(QUuid::Id128);
    windowServerCall(QStringLiteral("/__test/user"), { { "userId", userId }, { "token", token } });

    MainWindow *window = nullptr;
    IndexPage *index = signedInWorkspace(&window, userId, token);
    // A null window means this process cannot run the journey, which skips it; a window with a
    // null index is a failure of the welcome pages.
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(index, nullptr);

    PeerProcess other;
    ASSERT_TRUE(startConnectedPeer(other, userId, token)) << qPrintable(other.logTail());
    const QJsonObject state { { "cmd", "state" } };

    auto *add = findShown<QToolButton>(window, QStringLiteral("listAdd"));
    ASSERT_NE(add, nullptr);
    click(add);
    MyInputWidget *panel = nullptr;
    // typeText names no widget, so the title field must hold the focus before the first key is
    // sent.
    ASSERT_TRUE(waitUntil([&] {
        panel = findShown<MyInputWidget>(window);
        return panel && panel->titleField()->hasFocus();
    })) << "the entry panel did not open with the caret in its title";
    const QString title = QStringLiteral("Water the ferns m5");
    typeText(title);
    // Pressing send before the last key has arrived would create a task with a cut title.
    ASSERT_TRUE(waitUntil([&] { return panel->titleField()->toPlainText() == title; }));
    click(panel->sendButton());
    ASSERT_TRUE(waitUntil([&] { return listShows(window, title); }))
        << "the task is not in this window's list";

    const QJsonObject there = other.waitFor(
        state, [&](const QJsonObject &s) { return holdsText(s.value(QStringLiteral("shown")), title); });
    ASSERT_TRUE(holdsText(there.value(QStringLiteral("shown")), title))
        << "the other device's list: " << QJsonDocument(there).toJson().constData()
        << qPrintable(other.logTail());

    // The retitle command addresses the task by its id, so the peer is asked for that first, while
    // the old title still finds it.
    const QString id = other.call({ { "cmd", "task" }, { "title", title } })
                           .value(QStringLiteral("todoIndexId"))
                           .toString();
    ASSERT_FALSE(id.isEmpty());
    const QString edited = QStringLiteral("Water the ferns m5 twice");
    ASSERT_TRUE(other.call({ { "cmd", "retitle" }, { "id", id }, { "to", edited } })
                    .value(QStringLiteral("ok"))
                    .toBool());
    // Both halves are needed: the old title must be gone, or an edit that arrived as a second task
    // would pass. The edited title begins with the old one, but listShows compares whole titles,
    // so the edited row does not count as the old one.
    EXPECT_TRUE(waitUntil([&] { return listShows(window, edited) && !listShows(window, title); }, 30000))
        << "the other device's edit did not reach this window's list: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), "after-edit-elsewhere"));
}
