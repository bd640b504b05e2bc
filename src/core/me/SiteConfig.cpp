/*
 * Finds the outside addresses the pages link to and keeps one configuration for the whole process.
 * load() asks the environment first and the ini file second for each site; current() calls it
 * once, on demand, unless setCurrent() has already filled the slot.
 */
#include "core/me/SiteConfig.h"

#include "core/net/ApiConfig.h"

#include <QSettings>

#include <optional>

namespace tarnwick {

namespace {

std::optional<SiteConfig> &siteConfigSlot()
{
    static std::optional<SiteConfig> config;
    return config;
}

QUrl readSiteAddress(const QSettings &file, const char *env, const QString &key)
{
    QString text = qEnvironmentVariable(env).trimmed();
    // The file is consulted only when the variable is unset or blank. A variable whose address is
    // refused below leaves the site empty and does not fall back to the file.
    if (text.isEmpty()) {
        text = file.value(key).toString().trimmed();
    }
    const QUrl url(text, QUrl::StrictMode);
    return ApiConfig::isAllowedAddress(url) ? url : QUrl();
}

} // namespace

const SiteConfig &SiteConfig::current()
{
    if (!siteConfigSlot()) {
        siteConfigSlot() = load();
    }
    return *siteConfigSlot();
}

SiteConfig SiteConfig::load(const QString &iniPath)
{
    const QSettings file(iniPath.isEmpty() ? ApiConfig::defaultIniPath() : iniPath, QSettings::IniFormat);
    SiteConfig c;
    c.helpSite = readSiteAddress(file, "TARNWICK_HELP_SITE_URL", QStringLiteral("sites/help"));
    c.downloadSite = readSiteAddress(file, "TARNWICK_DOWNLOAD_SITE_URL", QStringLiteral("sites/download"));
    c.webSite = readSiteAddress(file, "TARNWICK_WEB_SITE_URL", QStringLiteral("sites/web"));
    return c;
}

void SiteConfig::setCurrent(SiteConfig config)
{
    siteConfigSlot() = std::move(config);
}

// No separator is added, so a non-empty path must begin with a slash. A site path of "/docs/" with
// "/a" ends in "/docs/a"; with an empty path it ends in "/docs/".
QString SiteConfig::pageOf(const QUrl &site, const QString &path)
{
    if (site.isEmpty()) {
        return {};
    }
    QString base = site.toString(QUrl::StripTrailingSlash);
    return path.isEmpty() ? base + u'/' : base + path;
}

} // namespace tarnwick
