#pragma once

#include "core/shell/ErrorReporter.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace tarnwick {

// The steps of start-up that need no window.
class InitAppUtil
{
public:
    static inline const QString kAutostartArgument = QStringLiteral("--autostart");
    static inline const QString kDeviceIdKey = QStringLiteral("device_id");
    static inline const QString kAutostartMigratedKey = QStringLiteral("setting_desktop_autostart_args_migrated_20260108");
    static inline const QString kPrivacyKey = QStringLiteral("agree_privacy_20211011");

    // "--autostart" as a whole argument anywhere after the program name.
    static bool hasAutostartArgument(const QStringList &arguments);
    // Only a login start with show mode 1 keeps the window hidden.
    static bool computeStartHidden(bool autostartArgument, qint64 autostartShowMode)
    {
        return autostartArgument && autostartShowMode == 1;
    }
    // How the first window appears. A start that should stay hidden is minimised instead where
    // there is no tray, since a hidden window could then never be reached again.
    enum class StartWindow { shown, hidden, minimised };
    static StartWindow startWindow(bool startHidden, bool trayAvailable)
    {
        return !startHidden ? StartWindow::shown : trayAvailable ? StartWindow::hidden : StartWindow::minimised;
    }

    // Settings, application and device information, the device id, the host callbacks, and
    // the repeat top-up started in the background.
    static QCoro::Task<void> appInit();
    static QCoro::Task<void> initComponentWithPrivacyProblem();
    // Never fails: a failure of the top-up is logged.
    static QCoro::Task<void> checkAndSupplementRepeatTasksAsync();
    // Brings the launch-at-login registration to the current form once (no toast); retried at
    // the next start until it succeeds.
    static QCoro::Task<void> migrateLaunchAtLogin();
    // Whether uncaught errors may be reported (the stored privacy consent).
    static bool errorReportingConsented();
    // With the consent stored, makes and installs the error reporter of `options` (its HTTP
    // handler sends the user id stored now) and yields it, owned by `parent`; without it,
    // installs nothing and yields nullptr.
    static ErrorReporter *installErrorReporting(ErrorReportOptions options, QObject *parent = nullptr);
};

} // namespace tarnwick
