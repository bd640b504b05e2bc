#include "ui/toolkit/UrlUtil.h"

#include "core/base/LogUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/DialogUtil.h"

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
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void UrlUtil::openUrl(QWidget *context, const QString &text, LinkSource source)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!AddressRule::mayOpenLink(url, source)) {
        LogUtil::w(QStringLiteral("link refused by the address rule: ") + text);
        refuse(text);
        return;
    }
    if (source == LinkSource::userClick) {
        if (!open(url)) {
            refuse(text);
        }
        return;
    }
    SimpleDialogOptions o;
    o.okText = QStringLiteral("打开");
    o.subContent = url.toDisplayString();
    o.onOk = [url, text] {
        if (!open(url)) {
            refuse(text);
        }
    };
    DialogUtil::showSimpleDialog(context ? context : Navigator::root(),
        QStringLiteral("即将在浏览器中打开以下链接，是否继续？"), QStringLiteral("打开外部链接"),
        std::move(o));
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
    if (source != LinkSource::server) {
        for (const auto &[k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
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
