/*
 * Switches launch at login on by writing a desktop entry and off by deleting it. The registration
 * handed to setup is kept and supplies both the file's name and its text, so setup has to come
 * before the other calls. The helpers at the top apply two layers of escaping, one for the command
 * line and one for the entry's string values.
 */
#include "core/shell/AutoStartBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace tarnwick {

namespace {
// Characters that make an Exec argument need quotes.
bool needsQuoting(const QString &arg)
{
    // An empty argument left bare would vanish between two spaces, so it becomes a pair of quotes.
    if (arg.isEmpty()) {
        return true;
    }
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    for (QChar c : arg) {
        if (reserved.contains(c)) {
            return true;
        }
    }
    return false;
}

QString quoteArgument(const QString &arg)
{
    if (!needsQuoting(arg)) {
        return arg;
    }
    QString out = QStringLiteral("\"");
    for (QChar c : arg) {
        // These four characters stay special inside double quotes, so each gets a backslash.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            out += u'\\';
        }
        out += c;
    }
    out += u'"';
    return out;
}

// The general escapes of desktop-entry string values.
QString escapeString(const QString &value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

QString XdgAutoStartBackend::execLine(const QString &program, const QStringList &args)
{
    QStringList parts{quoteArgument(program)};
    for (const QString &a : args) {
        parts << quoteArgument(a);
    }
    // Quoting comes first, because the string escape is the outer layer that a reader undoes
    // first. The argument a\b becomes "a\\b" when quoted and "a\\\\b" in the file.
    QString line = escapeString(parts.join(u' '));
    // Doubled last, over the whole line: 50% is written as 50%%.
    line.replace(u'%', QStringLiteral("%%"));
    return line;
}

QByteArray XdgAutoStartBackend::entryContent(const AutoStartRegistration &r)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + escapeString(r.appName) + u'\n';
    text += QStringLiteral("Exec=") + execLine(r.appPath, r.args) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

void XdgAutoStartBackend::setup(const AutoStartRegistration &registration)
{
    if (registration.appName.isEmpty() || registration.appPath.isEmpty()) {
        throw std::runtime_error("application name or path missing");
    }
    m_registration = registration;
}

QString XdgAutoStartBackend::entryPath() const
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path is ignored just like an unset variable.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    // The name is the application's own constant name; keep it a plain file name anyway.
    QString name = m_registration.appName.toLower();
    name.replace(u'/', u'_');
    return base + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

bool XdgAutoStartBackend::enable()
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry on commit, so a failed write
    // leaves the former entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(entryContent(m_registration));
    return file.commit() && QFileInfo::exists(path);
}

bool XdgAutoStartBackend::disable()
{
    const QString path = entryPath();
    // A missing entry already counts as off; only a file that cannot be deleted is a failure.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        return false;
    }
    return !QFileInfo::exists(path);
}

} // namespace tarnwick
