#pragma once

#include <QDir>
#include <QString>
#include <QUrl>

namespace tarnwick {

// Who chose a link: the user by clicking it, or the server by itself (an announcement, an
// update offer).
enum class LinkSource { userClick, server };

// The one rule for addresses from outside the program, which every page follows:
// - a link opens only after the user's click, and only with http or https; a link the server
//   chose by itself only with https, and only when the user pressed that notice's own button
//   (the press is the consent: nothing asks again);
// - pictures and avatars load only over https, or over http from a loopback address (the test
//   servers);
// - a file name taken from an address is cleaned: no separators, no "..", bounded length, and
//   never the name of a file that exists already.
// Every other scheme (file:, data:, custom launchers) is refused.
class AddressRule
{
public:
    static bool mayOpenLink(const QUrl &url, LinkSource source);
    static bool mayLoadPicture(const QUrl &url);
    // localhost, 127.0.0.0/8 and ::1.
    static bool isLoopbackHost(const QString &host);

    // The longest file name handed out, in UTF-16 units.
    static constexpr int kMaxFileNameLength = 120;
    // The last segment of the address's path (not its query), decoded and cleaned; `fallback`
    // when nothing usable is left.
    static QString fileNameFromUrl(const QUrl &url, const QString &fallback = QStringLiteral("image"));
    // Cleans a proposed name: separators, control characters and the characters file systems
    // reserve become "_", leading dots and trailing dots and blanks go, the length is bounded
    // with the extension kept.
    static QString sanitizeFileName(const QString &name, const QString &fallback = QStringLiteral("image"));
    // `name` when `dir` holds no such file, else the first free "stem (n).ext".
    static QString uniqueFileName(const QDir &dir, const QString &name);
};

} // namespace tarnwick
