/*
 * Loads the focus timer's settings from the store and writes single ones back. The two lists of
 * lengths guard both directions: load takes a stored length only when its list holds it, and the
 * length setters drop one that is missing there. The switches pass unchecked. An accepted value
 * goes through saveField, which changes the state first and the store second.
 */
#include "core/focus/TomatoSetting.h"

namespace tarnwick {

const QList<qint64> &TomatoSettingState::workLengthChoices()
{
    static const QList<qint64> choices { 25, 30, 35, 40, 45, 50, 60, 90 };
    return choices;
}

const QList<qint64> &TomatoSettingState::restLengthChoices()
{
    static const QList<qint64> choices { 5, 10, 15, 20, 25, 30 };
    return choices;
}

TomatoSettingState TomatoSettingState::load()
{
    // The defaults of the fresh object double as the fallbacks for missing keys.
    TomatoSettingState s;
    const qint64 work = SpUtil::getInt(kWorkLength, s.tomatoWorkLength);
    // A stored 27 is not in the list, so the work length stays at 25.
    if (workLengthChoices().contains(work)) {
        s.tomatoWorkLength = work;
    }
    const qint64 rest = SpUtil::getInt(kRestLength, s.tomatoRestLength);
    if (restLengthChoices().contains(rest)) {
        s.tomatoRestLength = rest;
    }
    s.tomatoKeepLight = SpUtil::getBool(kKeepLight, s.tomatoKeepLight);
    s.tomatoRingWhenFinish = SpUtil::getBool(kRingWhenFinish, s.tomatoRingWhenFinish);
    s.tomatoShakeWhenFinish = SpUtil::getBool(kShakeWhenFinish, s.tomatoShakeWhenFinish);
    return s;
}

void TomatoSettingNotifier::saveTomatoWorkLength(qint64 minutes)
{
    // Membership counts, not range: 55 is refused although 50 and 60 are offered, and the caller
    // is not told.
    if (TomatoSettingState::workLengthChoices().contains(minutes)) {
        saveField(&TomatoSettingState::tomatoWorkLength, TomatoSettingState::kWorkLength, minutes);
    }
}

void TomatoSettingNotifier::saveTomatoRestLength(qint64 minutes)
{
    if (TomatoSettingState::restLengthChoices().contains(minutes)) {
        saveField(&TomatoSettingState::tomatoRestLength, TomatoSettingState::kRestLength, minutes);
    }
}

void TomatoSettingNotifier::saveTomatoKeepLight(bool value)
{
    saveField(&TomatoSettingState::tomatoKeepLight, TomatoSettingState::kKeepLight, value);
}

void TomatoSettingNotifier::saveTomatoRingWhenFinish(bool value)
{
    saveField(&TomatoSettingState::tomatoRingWhenFinish, TomatoSettingState::kRingWhenFinish, value);
}

void TomatoSettingNotifier::saveTomatoShakeWhenFinish(bool value)
{
    saveField(&TomatoSettingState::tomatoShakeWhenFinish, TomatoSettingState::kShakeWhenFinish, value);
}

} // namespace tarnwick
