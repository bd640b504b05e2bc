#pragma once

#include "core/focus/FocusHistoryState.h"

#include <QTime>

#include <optional>

namespace tarnwick {

// What the add-record dialog holds while open: the times of day, the timer type and the task.
// Times are whole minutes.
struct FocusHistoryManualRecordDraft
{
    static constexpr int kDefaultLengthSecs = 25 * 60;

    QTime start;
    QTime end;
    TomatoType tomatoType = TomatoType::tomato;
    std::optional<QString> todoIndexId;
    QString todoTitle;

    // Start now, end 25 minutes later (which may wrap past midnight: saving then refuses it until
    // the end is changed).
    static FocusHistoryManualRecordDraft initial(const QTime &now);
    // Negative, zero or positive by hour, then minute.
    static int compareTimeOfDay(const QTime &a, const QTime &b);

    // A new start moves an end that is no longer after it to 25 minutes later, at most 23:59.
    void pickStart(const QTime &time);
    // A new end is taken as it is.
    void pickEnd(const QTime &time);
    // The record on `day`, or none when the end is not after the start.
    std::optional<FocusHistoryManualRecordResult> save(const QDate &day) const;
};

} // namespace tarnwick
