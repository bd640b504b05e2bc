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
    return s;
}

void GlobalSettingNotifier::saveDesktopCloseButtonBehavior(qint64 value)
{
    update([value](GlobalSetting s) {
        s.desktopCloseButtonBehavior = value;
        return s;
    });
    SpUtil::putInt(GlobalSetting::kDesktopCloseButtonBehavior, value);
}

void GlobalSettingNotifier::saveDesktopAutostartShowMode(qint64 value)
{
    update([value](GlobalSetting s) {
        s.desktopAutostartShowMode = value;
        return s;
    });
    SpUtil::putInt(GlobalSetting::kDesktopAutostartShowMode, value);
}

void GlobalSettingNotifier::saveFontFamily(qint64 value)
{
    update([value](GlobalSetting s) {
        s.fontFamily = value;
        return s;
    });
    SpUtil::putInt(GlobalSetting::kFontFamily, value);
}

void GlobalSettingNotifier::saveFontSize(qint64 value)
{
    update([value](GlobalSetting s) {
        s.fontSize = value;
        return s;
    });
    SpUtil::putInt(GlobalSetting::kFontSize, value);
}

void GlobalSettingNotifier::saveOpenTrob(bool value)
{
    update([value](GlobalSetting s) {
        s.openTrob = value;
        return s;
    });
    SpUtil::putBool(GlobalSetting::kOpenTrob, value);
}

void GlobalSettingNotifier::saveOpenTomato(bool value)
{
    update([value](GlobalSetting s) {
        s.openTomato = value;
        return s;
    });
    SpUtil::putBool(GlobalSetting::kOpenTomato, value);
}

QCoro::Task<void> GlobalSettingNotifier::saveDesktopLaunchAtStartup(bool value)
{
    const bool old = this->value().desktopLaunchAtStartup;
    if (old == value) {
        co_return;
    }
    update([value](GlobalSetting s) {
        s.desktopLaunchAtStartup = value;
        return s;
    });
    SpUtil::putBool(GlobalSetting::kDesktopLaunchAtStartup, value);
    const QPointer<NotifierBase> guard(this);
    const bool ok = co_await DesktopAutoStartService::instance().setEnabled(value);
    if (!ok && guard) {
        update([old](GlobalSetting s) {
            s.desktopLaunchAtStartup = old;
            return s;
        });
        SpUtil::putBool(GlobalSetting::kDesktopLaunchAtStartup, old);
    }
}

} // namespace tarnwick
