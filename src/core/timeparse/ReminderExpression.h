#pragma once

#include <QString>

namespace tarnwick {

// The reminder phrase recognised in a title.
struct ReminderExpression
{
    QString text;
    // First and last (inclusive) UTF-16 index of the phrase in the typed title.
    int start = 0;
    int end = 0;
    // How long before the recognised moment the reminder fires; 0 = at that moment.
    qint64 advanceMs = 0;

    bool operator==(const ReminderExpression &) const = default;
};

} // namespace tarnwick
