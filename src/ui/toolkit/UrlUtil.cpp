/*
 * Opens links and the app's own pages from text, with tighter limits on what the server sent. A
 * link must pass the address rule before it reaches the opener, and the user sees an error if it
 * is refused or fails to open. A page is found by its path; one named by the server must be on a
 * fixed list and loses its query.
 */
#include "ui/toolkit/UrlUtil.h"

#include "core/base/LogUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/shell/Navigator.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace tarnwick {

namespace {
UrlUtil::Opener &opener()
{
    static UrlUtil::Opener o;
    return o;
}

void refuse(const QString &url)
{
    ToastUtil::showError(QStringLiteral("无法打开链接") + url);
}
} // namespace

void UrlUtil::setOpener(Opener o)
{
    opener() = std::move(o);
}

bool UrlUtil::open(const QUrl &url)
{
    // The system's handler is used while no opener is set.
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void UrlUtil::openUrl(QWidget *, const QString &text, LinkSource source)
{
    // Strict parsing makes a malformed address an invalid URL, where the default mode would try to
    // repair it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!AddressRule::mayOpenLink(url, source)) {
        LogUtil::w(QStringLiteral("link refused by the address rule: ") + text);
        refuse(text);
        return;
    }
    // A server's link opens only from the press on its own notice's button: that press is the
    // user's consent, so it is not asked for a second time.
    if (!open(url)) {
        refuse(text);
    }
}

const QStringList &UrlUtil::serverRoutes()
{
    static const QStringList routes {
        QStringLiteral("/aboutPage"),
        QStringLiteral("/helpPage"),
        QStringLiteral("/themePage"),
        QStringLiteral("/notificationPage"),
        QStringLiteral("/multiPlatformPage"),
        QStringLiteral("/globalSettingPage"),
        QStringLiteral("/todoSettingPage"),
        QStringLiteral("/scheduleSettingPage"),
        QStringLiteral("/tomatoSettingPage"),
        QStringLiteral("/trobSettingPage"),
        QStringLiteral("/mePage"),
    };
    return routes;
}

bool UrlUtil::launchPage(QWidget *, const QString &path, LinkSource source)
{
    Navigator *nav = Navigator::root();
    if (!nav) {
        return false;
    }
    const QUrl url(path);
    // Only the path is compared, so "/helpPage?tab=2" is looked up as "/helpPage" both in the list
    // and among the routes.
    const QString routePath = url.path();
    if (source == LinkSource::server && !serverRoutes().contains(routePath)) {
        LogUtil::w(QStringLiteral("route from server data refused: ") + path);
        return false;
    }
    const RouteDef *route = nav->findByPath(routePath);
    if (!route) {
        return false;
    }
    QMap<QString, QString> query;
    // A page opened by the server gets an empty query, so server data cannot pass it parameters.
    if (source != LinkSource::server) {
        for (const auto &[k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            // A repeated key keeps its last value: "a=1&a=2" gives 2.
            query.insert(k, v);
        }
    }
    return nav->pushNamed(route->name, query);
}

void UrlUtil::launchMarketFromId(const QString &)
{
    ToastUtil::showError(QStringLiteral("暂不支持跳转该平台应用市场"));
}

} // namespace tarnwick
