#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QObject;

namespace tarnwick {

// The application information of the running executable, read once at start-up.
class PackageUtil
{
public:
    // Yields the one instance, reading the information on the first call. Throws when the
    // platform yields none.
    static QCoro::Task<PackageUtil *> init();
    // The instance, or nullptr before init.
    static PackageUtil *instance();
    static void resetForTests();

    const QString &appName() const { return m_appName; }
    const QString &version() const { return m_version; }
    const QString &buildNumber() const { return m_buildNumber; }

    // The root navigator's widget, for code outside the view tree (toasts, dialogs); nullptr
    // while none is mounted.
    static QObject *globalContext();
    static void setGlobalContext(QObject *context);

private:
    PackageUtil() = default;
    QString m_appName;
    QString m_version;
    QString m_buildNumber;
};

// Device information; the desktop keeps nothing of it.
class DeviceUtil
{
public:
    static QCoro::Task<DeviceUtil *> init();
    static DeviceUtil *instance();
    static QCoro::Task<bool> isWechatInstalled();

private:
    DeviceUtil() = default;
};

} // namespace tarnwick
