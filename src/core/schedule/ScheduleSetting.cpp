/*
 * Loads the schedule's display options from the settings store and saves them one at a time. The
 * notifier starts with the loaded record; each saver then replaces one field of the held record
 * and writes the same value under that field's key. Sort numbers go through one range check both
 * when read and when saved, so the held record has only numbers that name a mode.
 */
#include "core/schedule/ScheduleSetting.h"

#include "core/base/SpUtil.h"

namespace tarnwick {

namespace {

// The names the options are stored under. Changing one would leave the stored value unread and
// bring back the default.
const QString kScheduleOrderTypeKey = QStringLiteral("schedule_order_type");
const QString kScheduleImportantTopKey = QStringLiteral("schedule_important_top");
const QString kScheduleShowCompleteKey = QStringLiteral("schedule_show_complete");
const QString kScheduleShowDeprecatedKey = QStringLiteral("schedule_show_deprecated");
const QString kScheduleShowRepeatKey = QStringLiteral("schedule_show_repeat");
const QString kScheduleShowLunarKey = QStringLiteral("schedule_show_lunar");
const QString kScheduleShowImportantColorKey = QStringLiteral("schedule_show_important_color");
const QString kScheduleWeekStartKey = QStringLiteral("week_start_from");

} // namespace

ScheduleEventSortMode scheduleEventSortModeFromValue(qint64 value)
{
    // The cast relies on the modes being numbered 0 to 4 without gaps. A mode added as 5 would
    // read as `time` until this bound grows with it.
    return value >= 0 && value <= 4 ? static_cast<ScheduleEventSortMode>(value) : ScheduleEventSortMode::time;
}

QString scheduleEventSortModeLabel(ScheduleEventSortMode mode)
{
    switch (mode) {
    case ScheduleEventSortMode::createTimeDesc:
        return QStringLiteral("按创建时间倒序");
    case ScheduleEventSortMode::time:
        return QStringLiteral("按时间排序");
    case ScheduleEventSortMode::priority:
        return QStringLiteral("按优先级排序");
    case ScheduleEventSortMode::createTimeAsc:
        return QStringLiteral("按创建时间正序");
    case ScheduleEventSortMode::titleAz:
        return QStringLiteral("按标题A～Z");
    }
    // Reached only by a value that names none of the modes.
    return QString();
}

// The record is loaded before the base class exists, which works because load is static and
// touches no member.
ScheduleSettingNotifier::ScheduleSettingNotifier()
    : Notifier<ScheduleSetting>(load())
{
}

ScheduleSetting ScheduleSettingNotifier::load()
{
    ScheduleSetting s;
    // A lookup without an answer counts as absent, and then the default order is written. The
    // other options just fall back to their defaults and are not stored by loading.
    if (SpUtil::contains(kScheduleOrderTypeKey).value_or(false)) {
        s.orderType
            = static_cast<qint64>(scheduleEventSortModeFromValue(SpUtil::getInt(kScheduleOrderTypeKey, 1)));
    } else {
        SpUtil::saveData<qint64>(kScheduleOrderTypeKey, 1);
        s.orderType = 1;
    }
    s.importantTop = SpUtil::getBool(kScheduleImportantTopKey, true);
    s.showComplete = SpUtil::getBool(kScheduleShowCompleteKey, true);
    s.showDeprecated = SpUtil::getBool(kScheduleShowDeprecatedKey, true);
    s.showRepeat = SpUtil::getBool(kScheduleShowRepeatKey, true);
    s.showLunar = SpUtil::getBool(kScheduleShowLunarKey, true);
    s.showImportantColor = SpUtil::getBool(kScheduleShowImportantColorKey, true);
    s.startFrom = SpUtil::getInt(kScheduleWeekStartKey, 0);
    return s;
}

void ScheduleSettingNotifier::saveOrderType(qint64 value)
{
    // The number is checked before it is held or stored, so both get the same one: saving 9 holds
    // and stores 1.
    const qint64 stored = static_cast<qint64>(scheduleEventSortModeFromValue(value));
    update([stored](ScheduleSetting s) {
        s.orderType = stored;
        return s;
    });
    SpUtil::saveData<qint64>(kScheduleOrderTypeKey, stored);
}

void ScheduleSettingNotifier::saveImportantTop(bool value)
{
    // The change starts from a copy of the record, so the other options keep their values. The
    // boolean savers all work this way and need no range check.
    update([value](ScheduleSetting s) {
        s.importantTop = value;
        return s;
    });
    SpUtil::saveData<bool>(kScheduleImportantTopKey, value);
}

void ScheduleSettingNotifier::saveShowComplete(bool value)
{
    update([value](ScheduleSetting s) {
        s.showComplete = value;
        return s;
    });
    SpUtil::saveData<bool>(kScheduleShowCompleteKey, value);
}

void ScheduleSettingNotifier::saveShowDeprecated(bool value)
{
    update([value](ScheduleSetting s) {
        s.showDeprecated = value;
        return s;
    });
    SpUtil::saveData<bool>(kScheduleShowDeprecatedKey, value);
}

void ScheduleSettingNotifier::saveShowRepeat(bool value)
{
    update([value](ScheduleSetting s) {
        s.showRepeat = value;
        return s;
    });
    SpUtil::saveData<bool>(kScheduleShowRepeatKey, value);
}

void ScheduleSettingNotifier::saveShowLunar(bool value)
{
    update([value](ScheduleSetting s) {
        s.showLunar = value;
        return s;
    });
    SpUtil::saveData<bool>(kScheduleShowLunarKey, value);
}

void ScheduleSettingNotifier::saveImportantColor(bool value)
{
    update([value](ScheduleSetting s) {
        s.showImportantColor = value;
        return s;
    });
    SpUtil::saveData<bool>(kScheduleShowImportantColorKey, value);
}

// The number is kept as given, without a check: mondayFirst only asks whether it is 0, so 1 and 7
// mean the same.
void ScheduleSettingNotifier::saveStartFrom(qint64 value)
{
    update([value](ScheduleSetting s) {
        s.startFrom = value;
        return s;
    });
    SpUtil::saveData<qint64>(kScheduleWeekStartKey, value);
}

} // namespace tarnwick
