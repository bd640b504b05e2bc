#pragma once

#include <QString>
#include <QUrl>

namespace tarnwick {

// The outside addresses the me pages link to: the help site, the application's download site and
// the maker's web site. They are deployment configuration like the server address, never
// constants in the code: the environment variables TARNWICK_HELP_SITE_URL,
// TARNWICK_DOWNLOAD_SITE_URL and TARNWICK_WEB_SITE_URL, else "sites/help", "sites/download" and
// "sites/web" in server.ini. Only https addresses (http on a loopback host) are taken; anything
// else counts as not configured.
struct SiteConfig
{
    QUrl helpSite;
    QUrl downloadSite;
    QUrl webSite;

    // The configuration in use (read on first call).
    static const SiteConfig &current();
    static SiteConfig load(const QString &iniPath = QString());
    static void setCurrent(SiteConfig config);

    // `site` with `path` appended ("/protocal/agreement"); empty when the site is not configured.
    static QString pageOf(const QUrl &site, const QString &path);
};

} // namespace tarnwick
