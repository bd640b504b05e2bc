#pragma once

#include "core/toolkit/AddressRule.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace tarnwick {

// Opens links and route paths by the address rule (AddressRule).
class UrlUtil
{
public:
    // Opens `url` in the system's handler (a web address in the browser). A link the user
    // clicked opens with http or https; a link the server chose opens only with https, and only
    // from the press on the button of the notice that offered it (the caller's duty). A refused
    // or unopenable link shows "无法打开链接" and the link.
    static void openUrl(QWidget *context, const QString &url, LinkSource source = LinkSource::userClick);

    // Opens the route at `path` ("/aboutPage", with or without a query) over the current page.
    // A path from server data opens only when its route is one of kServerRoutes, and without its
    // query; the program's own paths open as given. Returns whether a page opened.
    static bool launchPage(QWidget *context, const QString &path, LinkSource source);
    // The pages a server announcement may open: informational and settings pages that take no
    // parameters.
    static const QStringList &serverRoutes();

    // There is no application market on the desktop: shows "暂不支持跳转该平台应用市场".
    static void launchMarketFromId(const QString &appId);

    // What hands a URL to the system; tests replace it. Returns whether it could be opened.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);
    static bool open(const QUrl &url);
};

} // namespace tarnwick
