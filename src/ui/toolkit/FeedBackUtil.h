#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

namespace tarnwick {

// The feedback mail of the help page ("反馈") and the statistics settings ("统计相关建议"): the
// user's mail program opens a message to the support address with a subject that names the
// program, the topic, the user id and the version.
//
// The support address is configuration, like the server's: the environment variable
// TARNWICK_SUPPORT_EMAIL, else "support/email" in server.ini (ApiConfig). Without one, or without
// a mail program, the error card "打开邮箱失败，请检查是否已安装邮箱软件" is shown.
class FeedBackUtil
{
public:
    // "[Tarnwick]<title>（ID：<userId>/<version>/unknown/windows/windows/SDK：unknown）".
    static QString subjectFor(const QString &title);
    static QCoro::Task<void> openEmail(QString title);
    // Opens "mailto:<support address>?<query>".
    static QCoro::Task<void> openUri(QString query);
    // Each key and value percent-encoded as a URI component, "k=v" pairs joined by "&", in order.
    static QString encodeQueryParameters(const QList<QPair<QString, QString>> &parameters);
    // The configured support address; empty when there is none.
    static QString supportAddress();
};

} // namespace tarnwick
