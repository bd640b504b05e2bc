/*
 * Loads the server and storage settings, checks them and keeps the process-wide current copy. Each
 * setting comes from an environment variable or else from the ini file. Bad settings do not make
 * loading fail: validate() records the reasons in `problem` and `storageProblem`, separately for
 * the server and for storage. Both load() and setCurrent() validate, so the current configuration
 * carries up-to-date results.
 */
#include "core/net/ApiConfig.h"

#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace tarnwick {

namespace {
std::optional<ApiConfig> g_currentApiConfig;

// The environment wins over the file. A variable holding only spaces counts as unset, so it cannot
// blank out a value from the file.
QString pick(const char *env, const QSettings &file, const QString &key)
{
    const QString fromEnv = qEnvironmentVariable(env).trimmed();
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return file.value(key).toString().trimmed();
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

QUrl ApiConfig::storageUploadBase() const
{
    // An explicit endpoint replaces the address built from bucket and region, which is why
    // validate() accepts either a bucket or an endpoint.
    if (!storageEndpoint.isEmpty()) {
        return storageEndpoint;
    }
    return QUrl(QStringLiteral("https://%1.cos.%2.myqcloud.com").arg(storageBucket, storageRegion));
}

bool ApiConfig::isAllowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1StringView("https")
        || (scheme == QLatin1StringView("http") && isLoopback(url.host()));
}

QString ApiConfig::notConfiguredMessage()
{
    return QStringLiteral("未配置服务器，只能以访客身份离线使用");
}

void ApiConfig::validate()
{
    // Both texts are cleared first so that validating again leaves no old reason behind. Each
    // chain then records only the first problem it meets.
    problem.clear();
    storageProblem.clear();
    if (baseUrl.isEmpty()) {
        problem = QStringLiteral("no server address configured");
    } else if (!isAllowedAddress(baseUrl)) {
        // User info is dropped so that a password in the address does not reach the message.
        problem = QStringLiteral("server address must use https (http only on a loopback host): ")
            + baseUrl.toString(QUrl::RemoveUserInfo);
    } else if (signingConstant.isEmpty()) {
        problem = QStringLiteral("no signing constant configured");
    }
    if (storageBucket.isEmpty() && storageEndpoint.isEmpty()) {
        storageProblem = QStringLiteral("no storage bucket configured");
    } else if (storagePublicUrl.isEmpty()) {
        storageProblem = QStringLiteral("no storage public address configured");
    } else if (!isAllowedAddress(storagePublicUrl) || !isAllowedAddress(storageUploadBase())) {
        storageProblem = QStringLiteral("storage addresses must use https (http only on a loopback host)");
    }
}

QString ApiConfig::defaultIniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/server.ini");
}

ApiConfig ApiConfig::load(const QString &iniPath)
{
    const QSettings file(iniPath.isEmpty() ? defaultIniPath() : iniPath, QSettings::IniFormat);
    ApiConfig config;
    config.baseUrl = QUrl(pick("TARNWICK_API_BASE_URL", file, QStringLiteral("server/baseUrl")));
    // A trailing slash would double the one every path starts with.
    QString path = config.baseUrl.path();
    // "/api//" becomes "/api", and a lone "/" becomes empty.
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    config.baseUrl.setPath(path);
    config.signingConstant
        = pick("TARNWICK_API_SIGNING_CONSTANT", file, QStringLiteral("server/signingConstant"));
    const QString region = pick("TARNWICK_STORAGE_REGION", file, QStringLiteral("storage/region"));
    // Assigned only when set, so the region the struct starts with survives.
    if (!region.isEmpty()) {
        config.storageRegion = region;
    }
    config.storageBucket = pick("TARNWICK_STORAGE_BUCKET", file, QStringLiteral("storage/bucket"));
    config.storagePublicUrl
        = QUrl(pick("TARNWICK_STORAGE_PUBLIC_URL", file, QStringLiteral("storage/publicUrl")));
    config.storageEndpoint
        = QUrl(pick("TARNWICK_STORAGE_ENDPOINT", file, QStringLiteral("storage/endpoint")));
    config.validate();
    return config;
}

const ApiConfig &ApiConfig::current()
{
    // Loaded on first use and then kept, so later edits to the file or environment are not picked
    // up.
    if (!g_currentApiConfig) {
        g_currentApiConfig = load();
    }
    return *g_currentApiConfig;
}

void ApiConfig::setCurrent(ApiConfig config)
{
    // Validated again because the caller may have changed fields since loading.
    config.validate();
    g_currentApiConfig = std::move(config);
}

} // namespace tarnwick
