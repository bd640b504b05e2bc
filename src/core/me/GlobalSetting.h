#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// The global settings, one settings key per field; absent keys read as the defaults below.
struct GlobalSetting
{
    static inline const QString kShowRestore = QStringLiteral("setting_show_restore");
    static inline const QString kToastPosition = QStringLiteral("setting_global_toast_position");
    static inline const QString kCompleteSound = QStringLiteral("setting_global_complete_sound");
    static inline const QString kCompleteVibrate = QStringLiteral("setting_global_complete_vibrate");
    static inline const QString kShowContent = QStringLiteral("todo_todo_show_content");
    static inline const QString kTitleMaxLine = QStringLiteral("todo_todo_title_max_line");
    static inline const QString kContentMaxLine = QStringLiteral("todo_todo_content_max_line");
    static inline const QString kFontFamily = QStringLiteral("setting_font_family");
    static inline const QString kFontSize = QStringLiteral("todo_font_size");
    static inline const QString kOpenTrob = QStringLiteral("setting_open_trob_20250108");
    static inline const QString kOpenTomato = QStringLiteral("setting_open_tomato_20250108");
    static inline const QString kDesktopLaunchAtStartup
        = QStringLiteral("setting_desktop_launch_at_startup_20260108");
    static inline const QString kDesktopAutostartShowMode
        = QStringLiteral("setting_desktop_autostart_show_mode_20260108");
    static inline const QString kDesktopCloseButtonBehavior
        = QStringLiteral("setting_desktop_close_button_behavior_20260108");

    // Completing a task offers the undo bar.
    bool showRestore = true;
    // The corner of the message cards: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    qint64 toastPosition = 1;
    // Whether ticking a task plays the completion sound.
    bool completeSound = true;
    // Asks for a short vibration on completion; the desktop has none.
    bool completeVibrate = true;
    // Task rows show the description under the title.
    bool showContent = true;
    // Most lines of a row's title and description: 0 all, else 1..3.
    qint64 titleMaxLine = 1;
    qint64 contentMaxLine = 2;
    qint64 fontFamily = 0;
    qint64 fontSize = 2;
    bool openTrob = true;
    bool openTomato = true;
    bool desktopLaunchAtStartup = true;
    // 1 keeps a window started at login hidden in the tray.
    qint64 desktopAutostartShowMode = 1;
    // 1 hides the window to the tray, 0 exits.
    qint64 desktopCloseButtonBehavior = 1;

    bool operator==(const GlobalSetting &) const = default;

    // The fields by name, in declaration order (for logs and tests; never stored).
    QVariantMap toMap() const;
    QString toString() const;

    // The record as stored (defaults for absent keys).
    static GlobalSetting load();
};

// Holds the global settings; each save replaces the record and writes that one key.
class GlobalSettingNotifier : public Notifier<GlobalSetting>
{
public:
    GlobalSettingNotifier()
        : Notifier<GlobalSetting>(GlobalSetting::load())
    {
    }

    void saveShowRestore(bool value);
    void saveToastPosition(qint64 value);
    void saveCompleteSound(bool value);
    void saveCompleteVibrate(bool value);
    void saveShowContent(bool value);
    void saveTitleMaxLine(qint64 value);
    void saveContentMaxLine(qint64 value);
    void saveFontFamily(qint64 value);
    void saveFontSize(qint64 value);
    void saveOpenTrob(bool value);
    void saveOpenTomato(bool value);
    void saveDesktopAutostartShowMode(qint64 value);
    void saveDesktopCloseButtonBehavior(qint64 value);
    // Stores the choice, then registers or unregisters launch at login; puts the old value back
    // when that fails.
    QCoro::Task<void> saveDesktopLaunchAtStartup(bool value);

private:
    template <typename T> void saveField(T GlobalSetting::*field, const QString &key, T value)
    {
        update([field, value](GlobalSetting s) {
            s.*field = value;
            return s;
        });
        SpUtil::saveData<T>(key, value);
    }
};

inline const Provider<GlobalSettingNotifier> globalSettingProvider { [](ProviderContainer &) {
    return std::make_unique<GlobalSettingNotifier>();
} };

} // namespace tarnwick
