#pragma once

#include <QUrl>

#include <functional>

class QNetworkReply;
class QNetworkRequest;

namespace tarnwick {

// Requests that carry the sign-in token or storage credentials in their headers follow a redirect
// only within their own origin (scheme, host and port): the network library would send those
// headers along to whatever host the reply names.
class RedirectGuard
{
public:
    static bool sameOrigin(const QUrl &a, const QUrl &b);
    // Makes `request` ask before following any redirect; `watch` then answers for its reply.
    static void prepare(QNetworkRequest &request);
    // Lets `reply` follow redirects to the origin of `origin` only; any other redirect calls
    // `onRefused` with its target and aborts the reply, so nothing is sent there.
    static void watch(QNetworkReply *reply, const QUrl &origin, std::function<void(const QUrl &)> onRefused);
};

} // namespace tarnwick
