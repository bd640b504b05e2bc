/*
 * Decides which outside addresses may be opened or loaded, and turns addresses into file names.
 * Both permission checks first require a valid address with a host, then compare the scheme with a
 * short allow list, so whatever is not listed is refused. The naming half is a chain:
 * fileNameFromUrl cuts out the last segment and hands it to sanitizeFileName, while uniqueFileName
 * is a separate step that needs the target folder.
 */
#include "core/toolkit/AddressRule.h"

#include <QFileInfo>
#include <QHostAddress>

namespace tarnwick {

namespace {
bool hasHost(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty();
}
} // namespace

bool AddressRule::mayOpenLink(const QUrl &url, LinkSource source)
{
    if (!hasHost(url)) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    return source == LinkSource::userClick && scheme == QLatin1String("http");
}

bool AddressRule::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // QHostAddress only parses literals and resolves no names, so another host name gives a null
    // address and counts as not loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool AddressRule::mayLoadPicture(const QUrl &url)
{
    if (!hasHost(url)) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https")
        || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QString AddressRule::sanitizeFileName(const QString &name, const QString &fallback)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        out += (c.unicode() < 0x20 || c.unicode() == 0x7F || reserved.contains(c)) ? QChar(u'_') : c;
    }
    while (out.startsWith(u'.')) {
        out.remove(0, 1);
    }
    // One loop takes dots and blanks in any mix: "..a?b. ." has become "a_b" after this step.
    while (out.endsWith(u'.') || out.endsWith(u' ')) {
        out.chop(1);
    }
    out = out.trimmed();
    if (out.isEmpty()) {
        return fallback;
    }
    if (out.size() > kMaxFileNameLength) {
        const qsizetype dot = out.lastIndexOf(u'.');
        // An ending of at most 10 units, dot included, counts as the extension. A 130-unit name
        // ending in ".jpeg" keeps 115 units of stem plus those 5; a longer ending is cut like
        // ordinary text.
        const QString ext = (dot > 0 && out.size() - dot <= 10) ? out.mid(dot) : QString();
        QString stem = out.left(kMaxFileNameLength - ext.size());
        // Never end a cut inside a surrogate pair.
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) {
            stem.chop(1);
        }
        out = stem + ext;
    }
    return out;
}

QString AddressRule::fileNameFromUrl(const QUrl &url, const QString &fallback)
{
    // The decoded path may hold separators that were percent-encoded; only its last segment
    // counts, and that is cleaned again.
    const QString path = url.path(QUrl::FullyDecoded);
    // Without a separator both searches give -1, and mid(0) then takes the whole path.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return sanitizeFileName(path.mid(slash + 1), fallback);
}

QString AddressRule::uniqueFileName(const QDir &dir, const QString &name)
{
    if (!dir.exists(name)) {
        return name;
    }
    const QFileInfo info(name);
    const QString stem = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        if (!dir.exists(candidate)) {
            return candidate;
        }
    }
}

} // namespace tarnwick
