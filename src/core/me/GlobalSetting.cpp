/*
 * Reads the record of global settings from SpUtil, turns it into a map or a text, and saves it one
 * field at a time. The notifier fills itself through load() when it is constructed; after that the
 * setters work on the record in memory and write only the key they changed. Launch at login also
 * reaches outside the store: the choice is saved first, then passed to DesktopAutoStartService,
 * and taken back when that fails. A new field needs its own line in load(), toMap() and
 * toString().
 */
#include "core/me/GlobalSetting.h"

#include "core/shell/DesktopAutoStartService.h"

#include <QVariantMap>

namespace tarnwick {

GlobalSetting GlobalSetting::load()
{
    // The fresh record supplies the fallbacks: each field is passed as the default for its own
    // key, so the defaults are written down only in the struct. With no stored title limit,
    // titleMaxLine stays 1. Numbers are taken as stored, without a range check here.
    GlobalSetting s;
    s.showRestore = SpUtil::getBool(kShowRestore, s.showRestore);
    s.toastPosition = SpUtil::getInt(kToastPosition, s.toastPosition);
    s.completeSound = SpUtil::getBool(kCompleteSound, s.completeSound);
    s.completeVibrate = SpUtil::getBool(kCompleteVibrate, s.completeVibrate);
    s.showContent = SpUtil::getBool(kShowContent, s.showContent);
    s.titleMaxLine = SpUtil::getInt(kTitleMaxLine, s.titleMaxLine);
    s.contentMaxLine = SpUtil::getInt(kContentMaxLine, s.contentMaxLine);
    s.fontFamily = SpUtil::getInt(kFontFamily, s.fontFamily);
    s.fontSize = SpUtil::getInt(kFontSize, s.fontSize);
    s.openTrob = SpUtil::getBool(kOpenTrob, s.openTrob);
    s.openTomato = SpUtil::getBool(kOpenTomato, s.openTomato);
    s.desktopLaunchAtStartup = SpUtil::getBool(kDesktopLaunchAtStartup, s.desktopLaunchAtStartup);
    s.desktopAutostartShowMode = SpUtil::getInt(kDesktopAutostartShowMode, s.desktopAutostartShowMode);
    s.desktopCloseButtonBehavior = SpUtil::getInt(kDesktopCloseButtonBehavior, s.desktopCloseButtonBehavior);
    return s;
}

// QVariantMap sorts by key, so iterating the result starts at completeSound whatever the order
// written here.
QVariantMap GlobalSetting::toMap() const
{
    return { { QStringLiteral("showRestore"), showRestore },
        { QStringLiteral("toastPosition"), toastPosition },
        { QStringLiteral("completeSound"), completeSound },
        { QStringLiteral("completeVibrate"), completeVibrate },
        { QStringLiteral("showContent"), showContent }, { QStringLiteral("titleMaxLine"), titleMaxLine },
        { QStringLiteral("contentMaxLine"), contentMaxLine }, { QStringLiteral("fontFamily"), fontFamily },
        { QStringLiteral("fontSize"), fontSize }, { QStringLiteral("openTrob"), openTrob },
        { QStringLiteral("openTomato"), openTomato },
        { QStringLiteral("desktopLaunchAtStartup"), desktopLaunchAtStartup },
        { QStringLiteral("desktopAutostartShowMode"), desktopAutostartShowMode },
        { QStringLiteral("desktopCloseButtonBehavior"), desktopCloseButtonBehavior } };
}

// Each arg() fills the lowest-numbered marker still left, so the calls must keep the order of the
// numbers in the text; a field added in the middle means renumbering those after it.
QString GlobalSetting::toString() const
{
    return QStringLiteral("GlobalSetting(showRestore: %1, toastPosition: %2, completeSound: %3, "
                          "completeVibrate: %4, showContent: %5, titleMaxLine: %6, contentMaxLine: %7, "
                          "fontFamily: %8, fontSize: %9, openTrob: %10, openTomato: %11, "
                          "desktopLaunchAtStartup: %12, desktopAutostartShowMode: %13, "
                          "desktopCloseButtonBehavior: %14)")
        .arg(showRestore)
        .arg(toastPosition)
        .arg(completeSound)
        .arg(completeVibrate)
        .arg(showContent)
        .arg(titleMaxLine)
        .arg(contentMaxLine)
        .arg(fontFamily)
        .arg(fontSize)
        .arg(openTrob)
        .arg(openTomato)
        .arg(desktopLaunchAtStartup)
        .arg(desktopAutostartShowMode)
        .arg(desktopCloseButtonBehavior);
}

// The plain setters differ only in the field and key they pair. Nothing checks that the two belong
// together: a wrong key would change one setting in memory and overwrite another in the store. The
// compiler does require the field and the value to have the same type, bool or qint64.
void GlobalSettingNotifier::saveShowRestore(bool value)
{
    saveField(&GlobalSetting::showRestore, GlobalSetting::kShowRestore, value);
}

// The number is kept as given, so callers must pass one of the corners 0..3.
void GlobalSettingNotifier::saveToastPosition(qint64 value)
{
    saveField(&GlobalSetting::toastPosition, GlobalSetting::kToastPosition, value);
}

void GlobalSettingNotifier::saveCompleteSound(bool value)
{
    saveField(&GlobalSetting::completeSound, GlobalSetting::kCompleteSound, value);
}

void GlobalSettingNotifier::saveCompleteVibrate(bool value)
{
    saveField(&GlobalSetting::completeVibrate, GlobalSetting::kCompleteVibrate, value);
}

void GlobalSettingNotifier::saveShowContent(bool value)
{
    saveField(&GlobalSetting::showContent, GlobalSetting::kShowContent, value);
}

void GlobalSettingNotifier::saveTitleMaxLine(qint64 value)
{
    saveField(&GlobalSetting::titleMaxLine, GlobalSetting::kTitleMaxLine, value);
}

void GlobalSettingNotifier::saveContentMaxLine(qint64 value)
{
    saveField(&GlobalSetting::contentMaxLine, GlobalSetting::kContentMaxLine, value);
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

// This only records the choice; unlike saveDesktopLaunchAtStartup, it makes no call to the
// autostart service.
void GlobalSettingNotifier::saveDesktopAutostartShowMode(qint64 value)
{
    saveField(&GlobalSetting::desktopAutostartShowMode, GlobalSetting::kDesktopAutostartShowMode, value);
}

void GlobalSettingNotifier::saveDesktopCloseButtonBehavior(qint64 value)
{
    saveField(&GlobalSetting::desktopCloseButtonBehavior, GlobalSetting::kDesktopCloseButtonBehavior, value);
}

QCoro::Task<void> GlobalSettingNotifier::saveDesktopLaunchAtStartup(bool value)
{
    // The parameter hides the member function value(), hence this->. The old value must be read
    // before saveField replaces the record, as it is what a failure restores.
    const bool old = this->value().desktopLaunchAtStartup;
    // Choosing the present value again neither writes the key nor calls the service.
    if (old == value) {
        co_return;
    }
    saveField(&GlobalSetting::desktopLaunchAtStartup, GlobalSetting::kDesktopLaunchAtStartup, value);
    // The notifier can be destroyed while the coroutine waits. The guard then turns null, and the
    // code after the wait must not touch the object without testing it.
    const QPointer<NotifierBase> guard(this);
    const bool ok = co_await DesktopAutoStartService::instance().setEnabled(value);
    // If the setting was true and switching to false fails, the record and the key both go back to
    // true.
    if (!ok && guard) {
        saveField(&GlobalSetting::desktopLaunchAtStartup, GlobalSetting::kDesktopLaunchAtStartup, old);
    }
}

} // namespace tarnwick
