#pragma once

#include <QtGlobal>

namespace tarnwick {

// The order of the note list, stored by number ("note_order_type"). Positions and numbers agree.
enum class NoteListSortMode : qint64 {
    updateTimeDesc = 0,
    createTimeAsc = 1,
    createTimeDesc = 2,
    titleAz = 3,
    manual = 4,
};

// Any number that names no mode reads as `updateTimeDesc`.
constexpr NoteListSortMode noteListSortModeFromValue(qint64 value)
{
    return value >= 0 && value <= 4 ? static_cast<NoteListSortMode>(value) : NoteListSortMode::updateTimeDesc;
}

} // namespace tarnwick
