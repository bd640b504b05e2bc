#pragma once

#include "core/timeparse/LinearTimeResult.h"
#include "core/timeparse/UsedPositions.h"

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

private:
    UsedPositions m_used;
};

} // namespace tarnwick
