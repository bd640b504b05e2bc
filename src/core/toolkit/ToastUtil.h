#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tarnwick {

// The kind of a message card: its title, icon and progress colour.
enum class ToastType { info, success, warning, error };

// Tells the user something without asking anything back, from any code, core included: a
// short message card in the corner the global settings choose, or the modal loading
// indicator. Core code calls these; the UI installs the sinks that draw them (the toolkit does
// so when the first window is built). Until then, and in core tests that install nothing,
// messages go to the log.
//
// Everything here returns at once and runs on the UI event loop.
class ToastUtil
{
public:
    // Draws a card; receives only visible messages.
    using Sink = std::function<void(ToastType, const QString &)>;
    // Shows the loading indicator with a text, or takes it away (nothing).
    using LoadingSink = std::function<void(const std::optional<QString> &)>;

    static void showInfo(const QString &message) { showToast(message, ToastType::info); }
    static void showSuccess(const QString &message) { showToast(message, ToastType::success); }
    static void showWarning(const QString &message) { showToast(message, ToastType::warning); }
    static void showError(const QString &message) { showToast(message, ToastType::error); }
    // A message that is empty or only white space shows nothing.
    static void showToast(const QString &message, ToastType type);
    static bool hasVisibleMessage(const QString &message) { return !message.trimmed().isEmpty(); }

    // Shows the modal loading indicator with `status`, replacing one that is up. It takes all
    // input until `dismiss` is called, which the caller must do on success and failure alike.
    static void show(const QString &status);
    static void dismiss();

    // Replace the sinks; an empty one restores the log.
    static void setSink(Sink sink);
    static void setLoadingSink(LoadingSink sink);
};

} // namespace tarnwick
