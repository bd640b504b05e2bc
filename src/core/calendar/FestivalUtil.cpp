#include "core/calendar/FestivalUtil.h"

#include "core/calendar/ChineseHolidayNotifier.h"

namespace tarnwick {

int FestivalUtil::getDayRestState(const QDate &date)
{
    const int key = date.year() * 10000 + date.month() * 100 + date.day();
    const ChineseHolidayState &state = globalProviderContainer().read(chineseHolidayProvider).value();
    if (state.workdays.contains(key)) {
        return AdjustedWorkday;
    }
    return state.holidays.contains(key) ? Holiday : Ordinary;
}

QDate FestivalUtil::getAiBinHaoSiDay(const QDate &date, qint64 occurrenceNumber)
{
    static constexpr int kGaps[] = { 1, 2, 3, 8 };
    const int gap = occurrenceNumber >= 1 && occurrenceNumber <= 4 ? kGaps[occurrenceNumber - 1] : 15;
    return date.addDays(gap);
}

} // namespace tarnwick
