#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/ChineseHolidayState.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tarnwick {

class HolidayRefreshFlight;

// The local copy of the statutory-holiday calendar: loaded from the settings store, refreshed
// from the server at most once a day (after a failure, at most once an hour), one download at a
// time. Views watch `changed` to repaint when a refresh replaces the state.
class ChineseHolidayNotifier : public Notifier<ChineseHolidayState>
{
    Q_OBJECT
public:
    static inline const QString kHolidaysJsonKey = QStringLiteral("chinese_holiday_holidays_json");
    static inline const QString kWorkdaysJsonKey = QStringLiteral("chinese_holiday_workdays_json");
    static inline const QString kLastFetchDayKey = QStringLiteral("chinese_holiday_last_fetch_day");
    static inline const QString kLastFailDayKey = QStringLiteral("chinese_holiday_last_fail_day");
    static inline const QString kLastFailTsKey = QStringLiteral("chinese_holiday_last_fail_ts");
    static inline const QString kMaxUpdateTimeKey = QStringLiteral("chinese_holiday_max_update_time");
    static constexpr qint64 kRetryAfterFailureMs = 3600000;

    ChineseHolidayNotifier();
    ~ChineseHolidayNotifier() override;

    // The state held in the settings store.
    static ChineseHolidayState build() { return loadFromLocal(); }
    static ChineseHolidayState loadFromLocal();
    // year * 10000 + month * 100 + day of a "yyyy-M-d" text; nothing unless it has exactly three
    // integer parts.
    static std::optional<int> ymdToInt(const QString &text);

    // Downloads the calendar unless it was fetched today or failed less than an hour ago. While a
    // refresh runs, every caller waits for that same one (and sees its failure, if any).
    QCoro::Task<void> refreshIfNeeded();
    // refreshIfNeeded without waiting for it, for views that only repaint when the state changes;
    // a failure is logged (the rules above decide when to try again).
    void refreshInBackground();

private:
    QCoro::Task<void> refreshIfNeededInner();

    std::shared_ptr<HolidayRefreshFlight> m_inFlight;
};

inline const Provider<ChineseHolidayNotifier> chineseHolidayProvider { [](ProviderContainer &) {
    return std::make_unique<ChineseHolidayNotifier>();
} };

} // namespace tarnwick
