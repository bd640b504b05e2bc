#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick {

// The values a launch-at-login registration is made of.
struct AutoStartRegistration
{
    QString appName;
    QString appPath;
    QString packageName;
    QStringList args;
};

// The operating system's per-user launch-at-login facility. Each answer is true when the
// registration is on (enable) or off (disable) afterwards; a failure throws.
class AutoStartBackend
{
public:
    virtual ~AutoStartBackend() = default;
    virtual void setup(const AutoStartRegistration &registration) = 0;
    virtual bool enable() = 0;
    virtual bool disable() = 0;
};

// The freedesktop form: a desktop entry in $XDG_CONFIG_HOME/autostart (~/.config/autostart when
// unset), which session managers start at login. There is no store-packaged form on Linux.
class XdgAutoStartBackend final : public AutoStartBackend
{
public:
    void setup(const AutoStartRegistration &registration) override;
    bool enable() override;
    bool disable() override;

    QString entryPath() const;
    // The file's text for a registration.
    static QByteArray entryContent(const AutoStartRegistration &registration);
    // The Exec= value: each argument quoted where needed, then escaped as a desktop-entry
    // string, with "%" doubled so that no part reads as a field code.
    static QString execLine(const QString &program, const QStringList &args);

private:
    AutoStartRegistration m_registration;
};

} // namespace tarnwick
