#include "WindowServerSupport.h"

#include "../RealWindow.h"

#include "core/base/SpUtil.h"
#include "ui/toolkit/CheckUtil.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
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

} // namespace tarnwick::test
