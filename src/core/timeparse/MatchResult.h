#pragma once

#include <QString>

#include <optional>

namespace tarnwick {

// What every matcher reports: the matched characters and where they lie in the compact title
// (the title without whitespace); `end` is inclusive.
struct MatchResult
{
    QString text;
    int start = 0;
    int end = 0;

    bool operator==(const MatchResult &) const = default;
};

// Keeps the candidate that starts first; on a tie the one offered first stays.
template <typename T> void keepEarliest(std::optional<T> &best, std::optional<T> candidate)
{
    if (candidate && (!best || candidate->start < best->start)) {
        best = std::move(candidate);
    }
}

} // namespace tarnwick
