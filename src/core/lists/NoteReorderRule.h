#pragma once

#include "core/lists/NoteListSortMode.h"
#include "core/model/TodoWithCategory.h"

#include <variant>

namespace tarnwick {

// Whether and how a move request of the note tab becomes a reorder: the pinned notes form a run
// at the start of the list that neither moves nor takes other notes; only the manual order can
// be changed by hand.
class NoteReorderRule
{
public:
    // A refusal with its warning text.
    struct Refused
    {
        QString warning;
    };
    // Nothing to do and nothing to say (a position outside the list).
    struct Ignored
    {
    };
    // The reorder to ask for: the unpinned part of the list, the target gap and the moved note's
    // index in that part.
    struct Move
    {
        QList<TodoWithCategory> rows;
        int gap = 0;
        int index = 0;
    };
    using Plan = std::variant<Refused, Ignored, Move>;

    // `from` is the moved note's position, `to` the target place counted before it is taken out
    // (one down is from + 2, to the end is the count).
    static Plan plan(const QList<TodoWithCategory> &notes, int from, int to, NoteListSortMode mode);
};

} // namespace tarnwick
