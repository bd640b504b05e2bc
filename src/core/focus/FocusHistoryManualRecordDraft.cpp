/*
 * Builds the times of a record added by hand and keeps them at whole minutes. Only picking a start
 * repairs the other time; a wrong end is accepted and caught at saving, so a caller must expect
 * save to give nothing.
 */
#include "core/focus/FocusHistoryManualRecordDraft.h"

namespace tarnwick {

namespace {

QTime focusDraftMinute(const QTime &t)
{
    return QTime(t.hour(), t.minute());
}

} // namespace

FocusHistoryManualRecordDraft FocusHistoryManualRecordDraft::initial(const QTime &now)
{
    FocusHistoryManualRecordDraft d;
    d.start = focusDraftMinute(now);
    // QTime wraps at midnight: 23:50 gives an end of 00:15.
    d.end = focusDraftMinute(now.addSecs(kDefaultLengthSecs));
    return d;
}

int FocusHistoryManualRecordDraft::compareTimeOfDay(const QTime &a, const QTime &b)
{
    return a.hour() != b.hour() ? a.hour() - b.hour() : a.minute() - b.minute();
}

void FocusHistoryManualRecordDraft::pickStart(const QTime &time)
{
    start = focusDraftMinute(time);
    if (compareTimeOfDay(end, start) <= 0) {
        // A start of 23:50 is minute 1430; 25 more make 1455, cut to 1439, which is 23:59. A start
        // of 23:59 leaves both equal, and save refuses that.
        const int minutes
            = std::min(start.hour() * 60 + start.minute() + kDefaultLengthSecs / 60, 23 * 60 + 59);
        end = QTime(minutes / 60, minutes % 60);
    }
}

void FocusHistoryManualRecordDraft::pickEnd(const QTime &time)
{
    end = focusDraftMinute(time);
}

std::optional<FocusHistoryManualRecordResult> FocusHistoryManualRecordDraft::save(const QDate &day) const
{
    const QDateTime from(day, start);
    const QDateTime to(day, end);
    if (!(to > from)) {
        return std::nullopt;
    }
    return FocusHistoryManualRecordResult { todoIndexId, tomatoType, from, to };
}

} // namespace tarnwick
