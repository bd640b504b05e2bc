#pragma once

#include "core/focus/FocusHistoryRecord.h"
#include "core/focus/TomatoState.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace tarnwick {

// One row of the history list.
struct FocusHistoryEntry
{
    FocusHistoryRecord record;
    bool operator==(const FocusHistoryEntry &) const = default;
};

// The focus history of the chosen day as the page shows it.
struct FocusHistoryState
{
    // Always at local midnight.
    QDateTime selectedDate;
    QList<FocusHistoryEntry> records;
    bool isLoading = false;
    bool isLoggedIn = false;
    // The description of the last failed fetch.
    std::optional<QString> errorMessage;
    // Seconds, as the server totals the day.
    qint64 totalFocusLength = 0;
    bool operator==(const FocusHistoryState &) const = default;
};

// What the add-record dialog hands back: local times on the chosen day, whole minutes.
struct FocusHistoryManualRecordResult
{
    std::optional<QString> todoIndexId;
    TomatoType tomatoType = TomatoType::tomato;
    QDateTime start;
    QDateTime end;
};

} // namespace tarnwick
