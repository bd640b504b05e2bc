#pragma once

#include "core/timeparse/DateMatch.h"
#include "core/timeparse/LinearTimeResult.h"
#include "core/timeparse/ReminderMatch.h"
#include "core/timeparse/SpecificTimeMatch.h"
#include "core/timeparse/TimePeriodMatch.h"
#include "core/timeparse/WallClock.h"

#include <QDateTime>
#include <QList>
#include <QStringView>

#include <optional>
#include <span>

namespace tarnwick {

// Turns the matches of one title into the one recognised phrase: keeps the first run of matches
// written next to each other, computes the moment they denote, maps the phrase back into the
// typed title and works out the advance of an attached reminder. The date-times it reads and
// returns are wall-clock readings (WallClock). An empty position map means the typed title had no
// whitespace, so compact positions are title positions.
class TimeComposer
{
public:
    static std::optional<LinearTimeResult> compose(const std::optional<DateMatch> &date,
        const std::optional<TimePeriodMatch> &period, const std::optional<SpecificTimeMatch> &time,
        std::optional<ReminderMatch> reminder, const WallClock &clock, QStringView title,
        std::span<const int> positionMap);

    // A duration in hours or minutes fixes the moment itself, not only the day.
    static bool isDateMatchWithPreciseTime(const DateMatch &date);
    // How long before the moment a reminder fires; `hasPreciseTime` decides for a plain reminder.
    static qint64 calculateAdvanceNoticeValue(const ReminderMatch &reminder, bool hasPreciseTime);

private:
    // `preciseDate`: the date is a duration in hours or minutes, which fixes the moment itself.
    static std::optional<QDateTime> calculateDateTime(const DateMatch *date, bool preciseDate,
        const TimePeriodMatch *period, const SpecificTimeMatch *time, const QDateTime &now);
    // Text and inclusive positions in the typed title of the compact span [start, end].
    static MatchResult mapToOriginalText(
        const MatchResult &compact, QStringView title, std::span<const int> positionMap);
};

} // namespace tarnwick
