/*
 * Gives the window tests their shared tools: finding and calling the local test server, preparing
 * and signing in a window, starting a second device, and reading what the list, the local store
 * and the sync mark hold. Server calls start from the address in the fixture's port file and wait
 * with the event loop running. The checks on the list and the mark read the state once and do not
 * wait, so a test that expects a change wraps them in waitUntil.
 */
#include "WindowServerSupport.h"

#include "../../server/peer/PeerProcess.h"
#include "../RealWindow.h"

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/lists/TaskListModel.h"
#include "core/net/ApiConfig.h"
#include "core/sync/UnsentChanges.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/CheckUtil.h"
#include "ui/toolkit/SyncOrConnectionIndicator.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUuid>
#include <gtest/gtest.h>

namespace tarnwick::test {

QString windowServerBase()
{
    QFile port(qEnvironmentVariable("TARNWICK_TEST_SERVER_STATE") + QStringLiteral("/port"));
    if (qEnvironmentVariableIsEmpty("TARNWICK_TEST_SERVER_STATE") || !port.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port.readAll().trimmed());
}

QJsonObject windowServerCall(const QString &path, const QJsonObject &args)
{
    // One manager serves all calls and outlives each reply, which it owns until deleteLater runs.
    static QNetworkAccessManager network;
    QNetworkRequest request(QUrl(windowServerBase() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.post(request, QJsonDocument(args).toJson(QJsonDocument::Compact));
    // A timeout is recorded as a failure but does not stop the test. A body that is not a JSON
    // object turns into an empty one, so callers see missing keys, which read as false, 0 or an
    // empty string.
    EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 20000)) << qPrintable(path);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

QJsonObject serverTodo(qint64 userId, const QString &todoIndexId)
{
    const QJsonArray rows = windowServerCall(QStringLiteral("/__test/sync/records"), { { "userId", userId } })
                                .value(QStringLiteral("todo"))
                                .toArray();
    for (const QJsonValue &row : rows) {
        if (row.toObject().value(QStringLiteral("todoIndexId")).toString() == todoIndexId) {
            return row.toObject();
        }
    }
    return {};
}

qint64 freshServerUserId()
{
    // The upper bound is exclusive, so ids run from 1000000 to 1999999999 and also fit a signed
    // 32-bit integer. Drawing at random needs no counter shared between test processes.
    return QRandomGenerator::global()->bounded(qint64(1000000), qint64(2000000000));
}

void seenTheServerStartDialogs()
{
    // Both writes are waited for, so the values are stored before prepareProfile returns and the
    // window starts.
    QCoro::waitFor(SpUtil::putInt(CheckUtil::kJumpVersion, 90909));
    QCoro::waitFor(SpUtil::putInt(CheckUtil::kLaunchDialogId, 1));
}

MainWindow *signedInWindow(qint64 userId, const QString &tokenPrefix, const QString &username)
{
    ApiConfig config;
    config.baseUrl = QUrl(windowServerBase());
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    ApiConfig::setCurrent(config);
    MainWindow *window = startWindow(
        { .returning = true, .size = QSize(1200, 800), .prepareProfile = seenTheServerStartDialogs });
    if (!window || !passWelcomePages(window)) {
        return window;
    }
    const QString token = QStringLiteral("%1-%2").arg(tokenPrefix).arg(userId);
    // The account and its token are made known to the server before saveUserInfo signs the window
    // in, since requests that follow the sign-in carry that token. A prefix "phone" and user
    // 1000001 give "phone-1000001".
    windowServerCall(QStringLiteral("/__test/account"), { { "userId", userId }, { "username", username } });
    windowServerCall(QStringLiteral("/__test/user"), { { "userId", userId }, { "token", token } });
    UserInfo user;
    user.userId = userId;
    user.username = username;
    user.token = token;
    QCoro::waitFor(globalProviderContainer().read(userInfoProvider).saveUserInfo(user));
    return window;
}

bool listShows(MainWindow *window, const QString &title)
{
    TaskListWidget *list = findShown<TaskListWidget>(window);
    if (!list) {
        return false;
    }
    // Goes through the model and not the painted rows, so a task scrolled out of view counts too.
    // Rows for which taskAt gives null are passed over.
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const TodoWithCategory *task = list->model()->taskAt(row);
        if (task && task->todo.title == title) {
            return true;
        }
    }
    return false;
}

Todo localTodo(const QString &todoIndexId)
{
    return QCoro::waitFor(coreDataOperations().queryCoreDataWithIndexId(todoIndexId)).value_or(Todo {});
}

bool syncMarkIsGreen(MainWindow *window, qint64 userId)
{
    // The store is asked first because the mark refreshes only at intervals and can still look
    // green just after a change was made.
    if (QCoro::waitFor(UnsentChanges::any(userId))) {
        return false;
    }
    for (SyncOrConnectionIndicator *mark : window->findChildren<SyncOrConnectionIndicator *>()) {
        // The first visible mark decides the answer; hidden ones are passed over, and with none
        // visible the result is false.
        if (mark->isVisible()) {
            return !mark->showsSpinner() && mark->display() == ConnectionDisplay::online;
        }
    }
    return false;
}

bool startConnectedPeer(PeerProcess &peer, qint64 userId, const QString &token)
{
    if (!peer.start(windowServerBase(), userId, token,
            QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::WithoutBraces))) {
        return false;
    }
    const QJsonObject state { { "cmd", "state" } };
    // A started process is not enough: callers act straight away and count on the peer hearing of
    // changes over its live connection, so its state is polled until the workspace and the
    // connection are both up.
    return peer
        .waitFor(state,
            [](const QJsonObject &s) {
                return s.value(QStringLiteral("workspace")).toBool()
                    && s.value(QStringLiteral("connected")).toBool();
            })
        .value(QStringLiteral("connected"))
        .toBool();
}

} // namespace tarnwick::test
