/*
 * Confines a reply's redirects to one origin. `prepare` must be applied before the request is
 * sent, so that Qt waits for approval, and `watch` must then be attached to the reply to give or
 * refuse it.
 */
#include "core/net/RedirectGuard.h"

#include "core/base/LogUtil.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarnwick {

namespace {
int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1StringView("https") ? 443
            : scheme == QLatin1StringView("http")        ? 80
                                                         : -1);
}
} // namespace

bool RedirectGuard::sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

void RedirectGuard::prepare(QNetworkRequest &request)
{
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
}

void RedirectGuard::watch(
    QNetworkReply *reply, const QUrl &origin, std::function<void(const QUrl &)> onRefused)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply,
        [reply, origin, onRefused = std::move(onRefused)](const QUrl &url) {
            // A relative target takes its scheme, host and port from `origin`. Every hop is
            // compared with that first origin, not with the hop before it.
            const QUrl target = origin.resolved(url);
            if (sameOrigin(origin, target)) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
            // The address is the server's choice, but it is no secret: only its host is logged.
            LogUtil::w(QStringLiteral("redirect to another host refused: ") + target.host());
            // Called before abort(), which makes the reply emit finished(), so the caller knows
            // the reason by the time its finished handler runs.
            if (onRefused) {
                onRefused(target);
            }
            reply->abort();
        });
}

} // namespace tarnwick
