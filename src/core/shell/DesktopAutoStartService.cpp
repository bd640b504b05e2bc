/*
 * Passes on/off requests to a replaceable backend and sets that backend up on first use. Setup
 * needs the package information, so it waits for the first request instead of running in the
 * constructor. A refusal and an exception both come back as false, with different toasts.
 */
#include "core/shell/DesktopAutoStartService.h"

#include "core/base/LogUtil.h"
#include "core/shell/PackageUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QCoreApplication>

#include <stdexcept>

namespace tarnwick {

DesktopAutoStartService::DesktopAutoStartService()
    : m_backend(std::make_unique<XdgAutoStartBackend>())
{
}

DesktopAutoStartService &DesktopAutoStartService::instance()
{
    static DesktopAutoStartService service;
    return service;
}

void DesktopAutoStartService::setBackendForTests(std::unique_ptr<AutoStartBackend> backend)
{
    DesktopAutoStartService &s = instance();
    s.m_backend = backend ? std::move(backend) : std::make_unique<XdgAutoStartBackend>();
    // The new backend has not seen the registration yet, so the next request must set it up again.
    s.m_setUp = false;
}

void DesktopAutoStartService::ensureSetup()
{
    if (m_setUp) {
        return;
    }
    PackageUtil *package = PackageUtil::instance();
    if (!package) {
        throw std::runtime_error("application information not read yet");
    }
    const QString appPath = QCoreApplication::applicationFilePath();
    m_backend->setup(AutoStartRegistration {
        package->appName(), appPath, kPackageName, { QStringLiteral("--autostart") } });
    // Reached only when setup did not throw, so a failed attempt is tried again at the next
    // request.
    m_setUp = true;
    LogUtil::d(QStringLiteral("DesktopAutoStartService setup: appName=") + package->appName()
        + QStringLiteral(" appPath=") + appPath + QStringLiteral(" packageName=") + kPackageName);
}

QCoro::Task<bool> DesktopAutoStartService::setEnabled(bool enabled, bool showToast)
{
    try {
        // Inside the try block, so missing package information also ends as a logged false and not
        // as an exception for the awaiting caller.
        ensureSetup();
        const bool answer = enabled ? m_backend->enable() : m_backend->disable();
        if (!answer && showToast) {
            ToastUtil::showError(QStringLiteral("设置失败：系统阻止了开机自启动变更"));
        }
        co_return answer;
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        LogUtil::e(QStringLiteral("设置开机自启动失败: ") + error);
        if (showToast) {
            ToastUtil::showError(QStringLiteral("设置失败：") + error);
        }
        co_return false;
    }
}

} // namespace tarnwick
