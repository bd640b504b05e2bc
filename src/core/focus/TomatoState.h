#pragma once

#include <QString>

#include <algorithm>

namespace tarnwick {

// The timer kind, stored by position: `tomato` (0) counts a period down, `forward` (1) counts up.
// Focus records and the server keep the stored number instead (1 and 2).
enum class TomatoType { tomato = 0, forward = 1 };
enum class TomatoPhase { working = 0, resting = 1 };
enum class TomatoRunningState { running = 0, paused = 1, stopped = 2 };

// The number a focus record carries for the type.
inline qint64 tomatoTypeNumber(TomatoType type)
{
    return type == TomatoType::tomato ? 1 : 2;
}
// Any stored position other than 0 reads as the count-up timer.
inline TomatoType tomatoTypeFromPosition(qint64 position)
{
    return position == 0 ? TomatoType::tomato : TomatoType::forward;
}

// The focus timer's one value.
struct TomatoState
{
    // Seconds counted in the current period; 0 when stopped.
    qint64 elapsed = 0;
    // Epoch ms from which the running period is measured, moved later by every pause; 0 when stopped.
    qint64 startTime = 0;
    TomatoPhase phase = TomatoPhase::working;
    TomatoType type = TomatoType::tomato;
    TomatoRunningState runningState = TomatoRunningState::stopped;
    // The period lengths in seconds.
    qint64 workDuration = 25 * 60;
    qint64 restDuration = 5 * 60;
    // A counter of state changes, saved with the state.
    qint64 sequence = 0;

    bool operator==(const TomatoState &) const = default;

    bool isStopped() const { return runningState == TomatoRunningState::stopped; }
    // The length of the current period: 0 for the count-up timer.
    qint64 currentMaxLength() const
    {
        if (type == TomatoType::forward) {
            return 0;
        }
        return phase == TomatoPhase::working ? workDuration : restDuration;
    }
    // What the clock face shows: the seconds left of a count-down, the seconds counted of a count-up.
    qint64 shownSeconds() const
    {
        return type == TomatoType::forward ? elapsed : std::max<qint64>(0, currentMaxLength() - elapsed);
    }
};

// What a stop records: the focus seconds and the end time (epoch ms).
struct TomatoStopFocusSnapshot
{
    qint64 focusSeconds = 0;
    qint64 endTime = 0;
    bool operator==(const TomatoStopFocusSnapshot &) const = default;
};

// A finished work period on its way to the focus records, with the id its record gets and the
// task bound when it stopped. It stays in the timer's saved state until the record is stored, so
// a quit right after a stop still records it and a restart records it once.
struct FocusRecordRequest
{
    QString tomatoIndexId;
    QString todoIndexId;
    qint64 endTime = 0;
    qint64 startTime = 0;
    qint64 focusSeconds = 0;
    TomatoType type = TomatoType::tomato;
    bool operator==(const FocusRecordRequest &) const = default;
};

} // namespace tarnwick
