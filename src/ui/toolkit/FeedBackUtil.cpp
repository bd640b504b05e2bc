/*
 * Turns a topic title into a mailto: URI and hands it to UrlUtil::open. openEmail builds and
 * encodes the subject, then awaits openUri, which looks up the support address on each call.
 * Failures end in a log warning and an error toast, not in a result, so a caller cannot tell
 * whether a mail was opened.
 */
#include "ui/toolkit/FeedBackUtil.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/net/ApiConfig.h"
#include "core/shell/PackageUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/UrlUtil.h"

#include <QSettings>
#include <QUrl>

namespace tarnwick {

namespace {
const QString kMailFailed = QStringLiteral("打开邮箱失败，请检查是否已安装邮箱软件");

// A plain address: one "@", no blanks and nothing that would change the mailto: URI.
bool isPlainAddress(const QString &address)
{
    static const QString forbidden = QStringLiteral(" \t\r\n?&#/\\:;,<>\"'");
    // Exactly one "@" with text on both sides: "a@b" passes, "@b" and "a@" do not.
    if (address.count(u'@') != 1 || address.startsWith(u'@') || address.endsWith(u'@')) {
        return false;
    }
    for (const QChar c : address) {
        if (forbidden.contains(c) || c.unicode() < 0x20) {
            return false;
        }
    }
    return true;
}
} // namespace

QString FeedBackUtil::supportAddress()
{
    QString address = qEnvironmentVariable("TARNWICK_SUPPORT_EMAIL").trimmed();
    // A blank variable counts as unset and falls through to the file. A malformed one does not: it
    // is rejected below and the result is empty.
    if (address.isEmpty()) {
        const QSettings file(ApiConfig::defaultIniPath(), QSettings::IniFormat);
        address = file.value(QStringLiteral("support/email")).toString().trimmed();
    }
    return isPlainAddress(address) ? address : QString();
}

QString FeedBackUtil::subjectFor(const QString &title)
{
    const PackageUtil *package = PackageUtil::instance();
    const QString appName = package ? package->appName() : QStringLiteral("Tarnwick");
    const QString version = package ? package->version() : QString();
    // The two-string arg fills %1 and %2 in one pass; each later arg then takes the lowest marker
    // left, so the user id must come before the version.
    return QStringLiteral("[%1]%2（ID：%3/%4/unknown/windows/windows/SDK：unknown）")
        .arg(appName, title)
        .arg(SpUtil::getInt(QStringLiteral("userId"), -1))
        .arg(version);
}

QString FeedBackUtil::encodeQueryParameters(const QList<QPair<QString, QString>> &parameters)
{
    QStringList pairs;
    for (const auto &[key, value] : parameters) {
        // Encoding the parts before joining keeps separators unambiguous: a value "a&b" becomes
        // "a%26b". The encoded bytes are plain ASCII, so Latin-1 loses nothing.
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return pairs.join(u'&');
}

QCoro::Task<void> FeedBackUtil::openEmail(QString title)
{
    // Built before the co_await: g++ 12 mishandles a braced argument inside one.
    const QList<QPair<QString, QString>> parameters { { QStringLiteral("subject"), subjectFor(title) } };
    const QString query = encodeQueryParameters(parameters);
    co_await openUri(query);
}

QCoro::Task<void> FeedBackUtil::openUri(QString query)
{
    const QString address = supportAddress();
    if (address.isEmpty()) {
        LogUtil::w(QStringLiteral("no support mail address is configured"));
        ToastUtil::showError(kMailFailed);
        co_return;
    }
    QUrl uri;
    uri.setScheme(QStringLiteral("mailto"));
    uri.setPath(address);
    // The query arrives already encoded, so strict parsing takes it as it is instead of repairing
    // it; a malformed one makes the URI invalid, which the next test catches before anything is
    // opened.
    uri.setQuery(query, QUrl::StrictMode);
    if (!uri.isValid() || !UrlUtil::open(uri)) {
        LogUtil::w(QStringLiteral("mail program could not be opened for ") + uri.toString());
        ToastUtil::showError(kMailFailed);
    }
}

} // namespace tarnwick
