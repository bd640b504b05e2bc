#pragma once

#include <QDate>

namespace tarnwick {

// Holiday marks of days and the next date of a repeating task.
class FestivalUtil
{
public:
    // Holiday mark of a day.
    enum RestState { Ordinary = 0, Holiday = 1, AdjustedWorkday = 2 };

    // 2 when the day is an adjusted working day, else 1 when it is a statutory holiday, else 0.
    // Reads the holiday calendar of the global provider container (loading it on first use).
    static int getDayRestState(const QDate &date);

    // The date `occurrenceNumber`'s spaced-repetition gap after `date`.
    static QDate getAiBinHaoSiDay(const QDate &date, qint64 occurrenceNumber);
};

} // namespace tarnwick
