/*
 * Moves a pending entry to another day by overwriting only its date fields, so the other fields of
 * the copy stay as they were.
 */
#include "core/schedule/ScheduleEntryPreset.h"

namespace tarnwick {

Todo ScheduleEntryPreset::onDate(const Todo &pending, const QDate &date)
{
    Todo t = pending;
    const QDate oldStart = pending.dateYear > 0 ? QDate(static_cast<int>(pending.dateYear),
                               static_cast<int>(pending.dateMonth), static_cast<int>(pending.dateDay))
                                                : QDate();
    t.dateYear = date.year();
    t.dateMonth = date.month();
    t.dateDay = date.day();
    // A period from 30 January to 2 February moved to 10 March ends on 13 March: the shift counts
    // real days across month ends.
    if (pending.dateYear2 > 0) {
        const QDate oldEnd(static_cast<int>(pending.dateYear2), static_cast<int>(pending.dateMonth2),
            static_cast<int>(pending.dateDay2));
        // Without a valid former start the end falls on the new day.
        const QDate end
            = oldStart.isValid() && oldEnd.isValid() ? oldEnd.addDays(oldStart.daysTo(date)) : date;
        t.dateYear2 = end.year();
        t.dateMonth2 = end.month();
        t.dateDay2 = end.day();
    }
    return t;
}

} // namespace tarnwick
