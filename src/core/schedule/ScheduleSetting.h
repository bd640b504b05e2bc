#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

#include <QString>

namespace tarnwick {

// The order of the schedule's events, stored by its number.
enum class ScheduleEventSortMode {
    createTimeDesc = 0,
    time = 1,
    priority = 2,
    createTimeAsc = 3,
    titleAz = 4
};

// The mode of a stored number; `time` for any number outside 0–4.
ScheduleEventSortMode scheduleEventSortModeFromValue(qint64 value);
QString scheduleEventSortModeLabel(ScheduleEventSortMode mode);

// The schedule's display options, one settings key each.
struct ScheduleSetting
{
    qint64 orderType = 1; // "schedule_order_type"
    bool importantTop = true; // "schedule_important_top"
    bool showComplete = true; // "schedule_show_complete"
    bool showDeprecated = true; // "schedule_show_deprecated"
    bool showRepeat = true; // "schedule_show_repeat"
    bool showLunar = true; // "schedule_show_lunar"
    bool showImportantColor = true; // "schedule_show_important_color"
    qint64 startFrom = 0; // "week_start_from": 0 Sunday, anything else Monday

    ScheduleEventSortMode sortMode() const { return scheduleEventSortModeFromValue(orderType); }
    bool mondayFirst() const { return startFrom != 0; }
    bool operator==(const ScheduleSetting &) const = default;
};

// Holds the schedule settings; each saver replaces one field and writes its key at once.
class ScheduleSettingNotifier : public Notifier<ScheduleSetting>
{
public:
    ScheduleSettingNotifier();

    // The record as stored: an absent order is stored as 1; a stored number outside 0–4 reads as
    // 1 and stays stored until the user picks an order.
    static ScheduleSetting load();

    void saveOrderType(qint64 value);
    void saveImportantTop(bool value);
    void saveShowComplete(bool value);
    void saveShowDeprecated(bool value);
    void saveShowRepeat(bool value);
    void saveShowLunar(bool value);
    void saveImportantColor(bool value);
    void saveStartFrom(qint64 value);
};

inline const Provider<ScheduleSettingNotifier> scheduleSettingProvider { [](ProviderContainer &) {
    return std::make_unique<ScheduleSettingNotifier>();
} };

} // namespace tarnwick
