#pragma once

#include "core/timeparse/LinearTimeResult.h"
#include "core/timeparse/UsedPositions.h"
#include "core/timeparse/WallClock.h"

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace tarnwick {

// Runs the four matchers over one title and composes their matches. One parser serves one
// recognition: its used positions never outlive the call.
class LinearTimeParser
{
public:
    std::optional<LinearTimeResult> parse(QStringView title, const QDateTime &now);
    // The same, with "now" in epoch milliseconds.
    std::optional<LinearTimeResult> parse(QStringView title, qint64 nowEpochMs);

private:
    std::optional<LinearTimeResult> parse(QStringView title, const WallClock &clock);

    UsedPositions m_used;
};

} // namespace tarnwick
