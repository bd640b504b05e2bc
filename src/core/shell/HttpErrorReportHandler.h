#pragma once

#include "core/shell/ErrorReportHandler.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tarnwick {

// The release builds' handler: POSTs each report as JSON to the error-report endpoint of the API
// server, with the header fields "userId" (the user stored when the process started, -1 for none)
// and "platform". Unsigned, like the rest of a report it carries no token. A failed POST is
// dropped: nothing is retried or kept.
class HttpErrorReportHandler : public QObject, public ErrorReportHandler
{
    Q_OBJECT
public:
    static inline const QString kPath = QStringLiteral("/console/errorReport/v1");

    // `endpoint` is the full address (empty: every report is dropped); `timeoutMs` bounds both the
    // sending and the waiting for the answer.
    HttpErrorReportHandler(QUrl endpoint, qint64 userId, qint64 timeoutMs, QObject *parent = nullptr);
    ~HttpErrorReportHandler() override;

    // The endpoint on the configured API server; empty while no server is configured.
    static QUrl endpointOfConfiguredServer();

    void handle(const ErrorReport &report, bool ending) override;

Q_SIGNALS:
    // One POST has ended, delivered or not.
    void finished(bool delivered);

private:
    QNetworkRequest request() const;
    void send(const QByteArray &body);
    void sendAndWait(const QByteArray &body) const;

    QUrl m_endpoint;
    qint64 m_userId;
    qint64 m_timeoutMs;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace tarnwick
