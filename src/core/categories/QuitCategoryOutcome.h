#pragma once

#include <QString>

namespace tarnwick {

// What leaving a shared category, or removing a member from it, came to: whether the server
// agreed, and the text to show either way, worded for what really happened.
struct QuitCategoryOutcome
{
    bool done = false;
    QString message;

    static QuitCategoryOutcome success(QString message) { return { true, std::move(message) }; }
    static QuitCategoryOutcome failure(QString message) { return { false, std::move(message) }; }
    bool operator==(const QuitCategoryOutcome &) const = default;
};

} // namespace tarnwick
