#include "core/me/GlobalSetting.h"

#include "core/shell/DesktopAutoStartService.h"

namespace tarnwick {

GlobalSetting GlobalSetting::load()
{
    GlobalSetting s;
    s.desktopCloseButtonBehavior = SpUtil::getInt(kDesktopCloseButtonBehavior, s.desktopCloseButtonBehavior);
    s.desktopLaunchAtStartup = SpUtil::getBool(kDesktopLaunchAtStartup, s.desktopLaunchAtStartup);
    s.desktopAutostartShowMode = SpUtil::getInt(kDesktopAutostartShowMode, s.desktopAutostartShowMode);
    s.fontFamily = SpUtil::getInt(kFontFamily, s.fontFamily);
    s.fontSize = SpUtil::getInt(kFontSize, s.fontSize);
    s.openTrob = SpUtil::getBool(kOpenTrob, s.openTrob);
    s.openTomato = SpUtil::getBool(kOpenTomato, s.openTomato);
    s.toastPosition = SpUtil::getInt(kToastPosition, s.toastPosition);
    s.completeSound = SpUtil::getBool(kCompleteSound, s.completeSound);
    return s;
}

void GlobalSettingNotifier::saveDesktopCloseButtonBehavior(qint64 value)
{
    saveField(&GlobalSetting::desktopCloseButtonBehavior, GlobalSetting::kDesktopCloseButtonBehavior, value);
}

void GlobalSettingNotifier::saveDesktopAutostartShowMode(qint64 value)
{
    saveField(&GlobalSetting::desktopAutostartShowMode, GlobalSetting::kDesktopAutostartShowMode, value);
}

void GlobalSettingNotifier::saveFontFamily(qint64 value)
{
    saveField(&GlobalSetting::fontFamily, GlobalSetting::kFontFamily, value);
}

void GlobalSettingNotifier::saveFontSize(qint64 value)
{
    saveField(&GlobalSetting::fontSize, GlobalSetting::kFontSize, value);
}

void GlobalSettingNotifier::saveOpenTrob(bool value)
{
    saveField(&GlobalSetting::openTrob, GlobalSetting::kOpenTrob, value);
}

void GlobalSettingNotifier::saveOpenTomato(bool value)
{
    saveField(&GlobalSetting::openTomato, GlobalSetting::kOpenTomato, value);
}

void GlobalSettingNotifier::saveToastPosition(qint64 value)
{
    saveField(&GlobalSetting::toastPosition, GlobalSetting::kToastPosition, value);
}

void GlobalSettingNotifier::saveCompleteSound(bool value)
{
    saveField(&GlobalSetting::completeSound, GlobalSetting::kCompleteSound, value);
}

QCoro::Task<void> GlobalSettingNotifier::saveDesktopLaunchAtStartup(bool value)
{
    const bool old = this->value().desktopLaunchAtStartup;
    if (old == value) {
        co_return;
    }
    saveField(&GlobalSetting::desktopLaunchAtStartup, GlobalSetting::kDesktopLaunchAtStartup, value);
    const QPointer<NotifierBase> guard(this);
    const bool ok = co_await DesktopAutoStartService::instance().setEnabled(value);
    if (!ok && guard) {
        saveField(&GlobalSetting::desktopLaunchAtStartup, GlobalSetting::kDesktopLaunchAtStartup, old);
    }
}

} // namespace tarnwick
