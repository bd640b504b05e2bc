#include "WindowServerSupport.h"

#include "../../server/peer/PeerProcess.h"
#include "../RealWindow.h"

#include "core/base/SpUtil.h"
#include "core/lists/TaskListModel.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/CheckUtil.h"

#include <QCoroTask>
#include <QFile>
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
    static QNetworkAccessManager network;
    QNetworkRequest request(QUrl(windowServerBase() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network.post(request, QJsonDocument(args).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 20000)) << qPrintable(path);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

qint64 freshServerUserId()
{
    return QRandomGenerator::global()->bounded(qint64(1000000), qint64(2000000000));
}

void seenTheServerStartDialogs()
{
    QCoro::waitFor(SpUtil::putInt(CheckUtil::kJumpVersion, 90909));
    QCoro::waitFor(SpUtil::putInt(CheckUtil::kLaunchDialogId, 1));
}

bool listShows(MainWindow *window, const QString &title)
{
    TaskListWidget *list = findShown<TaskListWidget>(window);
    if (!list) {
        return false;
    }
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const TodoWithCategory *task = list->model()->taskAt(row);
        if (task && task->todo.title == title) {
            return true;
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
