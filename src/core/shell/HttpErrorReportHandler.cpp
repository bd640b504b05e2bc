#include "core/shell/HttpErrorReportHandler.h"

#include "core/base/LogUtil.h"
#include "core/net/ApiConfig.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarnwick {

HttpErrorReportHandler::HttpErrorReportHandler(QUrl endpoint, qint64 userId, qint64 timeoutMs, QObject *parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_userId(userId)
    , m_timeoutMs(timeoutMs)
{
}

HttpErrorReportHandler::~HttpErrorReportHandler() = default;

QUrl HttpErrorReportHandler::endpointOfConfiguredServer()
{
    const ApiConfig &config = ApiConfig::current();
    if (!config.isConfigured()) {
        return {};
    }
    QUrl url = config.baseUrl;
    url.setPath(config.baseUrl.path() + kPath);
    return url;
}

QNetworkRequest HttpErrorReportHandler::request() const
{
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("userId", QByteArray::number(m_userId));
    // What the server expects of this application's desktop build, as the API client sends it.
    request.setRawHeader("platform", "windows");
    request.setTransferTimeout(static_cast<int>(m_timeoutMs));
    // A report goes to the configured server only, never where a redirect points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void HttpErrorReportHandler::handle(const ErrorReport &report, bool ending)
{
    if (m_endpoint.isEmpty()) {
        LogUtil::w(QStringLiteral("没有配置服务器，错误报告未发送"));
        return;
    }
    const QByteArray body = QJsonDocument(report.toJson()).toJson(QJsonDocument::Compact);
    if (ending) {
        sendAndWait(body);
        return;
    }
    // Sent from the handler's own thread, whichever thread saw the error.
    QMetaObject::invokeMethod(this, [this, body] { send(body); });
}

void HttpErrorReportHandler::send(const QByteArray &body)
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    QNetworkReply *reply = m_network->post(request(), body);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const bool delivered = reply->error() == QNetworkReply::NoError;
        if (!delivered) {
            LogUtil::w(QStringLiteral("错误报告发送失败: ") + reply->errorString());
        }
        reply->deleteLater();
        Q_EMIT finished(delivered);
    });
}

void HttpErrorReportHandler::sendAndWait(const QByteArray &body) const
{
    // The process is ending: nothing else will run its event loop, so this thread waits for the
    // answer (the transfer time-out bounds the wait) on a loop of its own, taking no input.
    QNetworkAccessManager network;
    QEventLoop loop;
    QNetworkReply *reply = network.post(request(), body);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    delete reply;
}

} // namespace tarnwick
