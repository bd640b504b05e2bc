#include "core/shell/PackageUtil.h"

#include "core/shell/MyPlatform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSysInfo>
#include <QVersionNumber>

#include <memory>
#include <stdexcept>

namespace tarnwick {

namespace {
std::unique_ptr<PackageUtil> g_package;
std::unique_ptr<DeviceUtil> g_device;
QPointer<QObject> g_context;
} // namespace

// All callers run on the UI event loop and creation does not suspend, so a second first caller
// always finds the instance the first one published.
QCoro::Task<PackageUtil *> PackageUtil::init()
{
    if (g_package) {
        co_return g_package.get();
    }
    auto made = std::unique_ptr<PackageUtil>(new PackageUtil);
    QString name;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        name = QGuiApplication::applicationDisplayName();
    }
    if (name.isEmpty()) {
        name = QCoreApplication::applicationName();
    }
    if (name.isEmpty()) {
        throw std::runtime_error("初始化应用信息失败: the platform reports no application name");
    }
    made->m_appName = name;
    made->m_version = QCoreApplication::applicationVersion();
    // The build number grows with every release: major, minor and patch in two digits each.
    const QVersionNumber v = QVersionNumber::fromString(made->m_version);
    made->m_buildNumber = QString::number(v.majorVersion() * 10000 + v.minorVersion() * 100 + v.microVersion());
    g_package = std::move(made);
    co_return g_package.get();
}

PackageUtil *PackageUtil::instance()
{
    return g_package.get();
}

void PackageUtil::resetForTests()
{
    g_package.reset();
}

QObject *PackageUtil::globalContext()
{
    return g_context.data();
}

void PackageUtil::setGlobalContext(QObject *context)
{
    g_context = context;
}

QCoro::Task<DeviceUtil *> DeviceUtil::init()
{
    if (g_device) {
        co_return g_device.get();
    }
    if constexpr (!MyPlatform::isOhos()) {
        // The desktop asks for its device information and keeps none of it.
        (void)QSysInfo::prettyProductName();
    }
    g_device = std::unique_ptr<DeviceUtil>(new DeviceUtil);
    co_return g_device.get();
}

DeviceUtil *DeviceUtil::instance()
{
    return g_device.get();
}

QCoro::Task<bool> DeviceUtil::isWechatInstalled()
{
    co_return false;
}

} // namespace tarnwick
