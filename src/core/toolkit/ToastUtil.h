#pragma once

#include <QString>

#include <functional>

namespace tarnwick {

enum class ToastType { info, success, warning, error };

// Short messages over the current page. Core code calls these; the UI installs the sink that
// draws them (until then they go to the log).
class ToastUtil
{
public:
    using Sink = std::function<void(ToastType, const QString &)>;

    static void showInfo(const QString &message) { show(ToastType::info, message); }
    static void showSuccess(const QString &message) { show(ToastType::success, message); }
    static void showWarning(const QString &message) { show(ToastType::warning, message); }
    static void showError(const QString &message) { show(ToastType::error, message); }

    // Replaces the sink; an empty one restores the log.
    static void setSink(Sink sink);

private:
    static void show(ToastType type, const QString &message);
};

} // namespace tarnwick
