/*
 * Runs the start-up steps, with SpUtil holding the state that outlasts a run: device id, migration
 * flag and privacy consent. appInit loads the settings before the steps that read them and
 * installs the host callbacks before it starts the repeat top-up. The login migration and the
 * error reporter are separate entry points that read the same settings.
 */
#include "core/shell/InitAppUtil.h"

#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/me/GlobalSetting.h"
#include "core/shell/ConsoleErrorReportHandler.h"
#include "core/shell/DesktopAutoStartService.h"
#include "core/shell/HostCallbackHandler.h"
#include "core/shell/HttpErrorReportHandler.h"
#include "core/shell/PackageUtil.h"
#include "core/shell/ShellHooks.h"

#include <QUuid>

namespace tarnwick {

bool InitAppUtil::hasAutostartArgument(const QStringList &arguments)
{
    return arguments.mid(1).contains(kAutostartArgument);
}

QCoro::Task<void> InitAppUtil::initComponentWithPrivacyProblem()
{
    co_await PackageUtil::init();
    co_await DeviceUtil::init();
}

QCoro::Task<void> InitAppUtil::checkAndSupplementRepeatTasksAsync()
{
    LogUtil::d(QStringLiteral("启动时补充重复任务预计算日期"));
    // A copy, so the callable stays alive across the co_await even if the hook is replaced
    // meanwhile.
    const auto hook = shellHooks().checkAndSupplementRepeatTasksOnStartup;
    if (!hook) {
        co_return;
    }
    try {
        co_await hook();
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("启动时补充重复任务预计算日期失败: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> InitAppUtil::appInit()
{
    co_await SpUtil::init();
    co_await initComponentWithPrivacyProblem();
    // Only a definite "not there" creates an id; an empty optional compares unequal to false, so
    // an unknown state does not overwrite an existing id.
    if (SpUtil::contains(kDeviceIdKey) == std::optional<bool>(false)) {
        SpUtil::putString(kDeviceIdKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    HostCallbackApi::setUp(std::make_shared<HostCallbackHandler>());
    // Not awaited: appInit finishes without waiting for the top-up.
    checkAndSupplementRepeatTasksAsync();
}

QCoro::Task<void> InitAppUtil::migrateLaunchAtLogin()
{
    const bool migrated = SpUtil::getBool(kAutostartMigratedKey, false);
    const bool launchAtStartup = SpUtil::getBool(GlobalSetting::kDesktopLaunchAtStartup, true);
    // An unset launch setting counts as on. With it off, the flag stays unset, so turning it on
    // later still lets a following call migrate.
    if (migrated || !launchAtStartup) {
        co_return;
    }
    // Awaited into a variable: g++ 12 miscompiles a co_await inside an if condition.
    const bool registered = co_await DesktopAutoStartService::instance().setEnabled(true, false);
    if (registered) {
        co_await SpUtil::putBool(kAutostartMigratedKey, true);
    }
}

bool InitAppUtil::errorReportingConsented()
{
    // No stored answer counts as no consent.
    return SpUtil::getBool(kPrivacyKey, false);
}

ErrorReporter *InitAppUtil::installErrorReporting(ErrorReportOptions options, QObject *parent)
{
    if (!errorReportingConsented()) {
        return nullptr;
    }
    std::unique_ptr<ErrorReportHandler> handler;
    if (options.handler == ErrorReportOptions::Handler::http) {
        handler = std::make_unique<HttpErrorReportHandler>(HttpErrorReportHandler::endpointOfConfiguredServer(),
            SpUtil::getInt(QStringLiteral("userId"), -1), options.handlerTimeoutMs);
    } else {
        handler = std::make_unique<ConsoleErrorReportHandler>();
    }
    auto *reporter = new ErrorReporter(options, std::move(handler), parent);
    ErrorReporter::install(reporter);
    return reporter;
}

} // namespace tarnwick
