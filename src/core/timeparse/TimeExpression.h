#pragma once

#include <QDateTime>
#include <QString>

namespace tarnwick {

// The time phrase recognised in a title.
struct TimeExpression
{
    // The phrase exactly as typed, whitespace inside it included.
    QString text;
    // The moment it denotes (local time); only the date counts when `hasPreciseTime` is false.
    QDateTime dateTime;
    // First and last (inclusive) UTF-16 index of the phrase in the typed title.
    int start = 0;
    int end = 0;
    // A clock time, a part of the day or a duration in hours or minutes was written.
    bool hasPreciseTime = false;

    bool operator==(const TimeExpression &) const = default;
};

} // namespace tarnwick
