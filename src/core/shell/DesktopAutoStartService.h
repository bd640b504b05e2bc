#pragma once

#include "core/shell/AutoStartBackend.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tarnwick {

// Turns the application's start at login on and off. The registration runs the executable
// with "--autostart", so that start-up can tell a login start.
class DesktopAutoStartService
{
public:
    static inline const QString kPackageName = QStringLiteral("com.veltrane.tarnwick.windows");

    static DesktopAutoStartService &instance();
    // Replaces the platform facility (tests); nullptr restores the freedesktop one. Resets the
    // set-up flag.
    static void setBackendForTests(std::unique_ptr<AutoStartBackend> backend);

    // True when the registration is now on (enabled) or off; false when the system refused or
    // the attempt failed. Never throws.
    QCoro::Task<bool> setEnabled(bool enabled, bool showToast = true);

    bool isSetUp() const { return m_setUp; }

private:
    DesktopAutoStartService();
    void ensureSetup();

    std::unique_ptr<AutoStartBackend> m_backend;
    bool m_setUp = false;
};

} // namespace tarnwick
