#pragma once

#include "core/timeparse/ReminderMatch.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarnwick {

// The composed recognition of one title; positions are in the typed title, `end` inclusive.
struct LinearTimeResult
{
    QDateTime dateTime;
    QString text;
    int start = 0;
    int end = 0;
    bool hasPreciseTime = false;
    // The reminder with its advance filled in and its text and positions in the typed title.
    std::optional<ReminderMatch> reminder;
};

} // namespace tarnwick
