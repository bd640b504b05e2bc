/*
 * Tests a move against sort mode, pinned source, pinned target and list bounds, in that order,
 * then rebases accepted positions past the pinned run.
 */
#include "core/lists/NoteReorderRule.h"

namespace tarnwick {

NoteReorderRule::Plan NoteReorderRule::plan(const QList<TodoWithCategory> &notes, int from, int to, NoteListSortMode mode)
{
    if (mode != NoteListSortMode::manual) {
        return Refused { QStringLiteral("仅手动排序支持调整顺序") };
    }
    int pinned = 0;
    while (pinned < notes.size() && notes[pinned].todo.top == 1) {
        ++pinned;
    }
    if (from >= 0 && from < pinned) {
        return Refused { QStringLiteral("置顶项不支持调整顺序") };
    }
    if (to < pinned) {
        return Refused { QStringLiteral("不能拖动到置顶区域") };
    }
    const QList<TodoWithCategory> rest = notes.mid(pinned);
    const int index = from - pinned;
    // With 2 pinned notes, moving position 2 one down arrives as 4 and gives index 0, gap 2.
    const int gap = to - pinned;
    if (index < 0 || index >= rest.size() || gap < 0 || gap > rest.size()) {
        return Ignored {};
    }
    return Move { rest, gap, index };
}

} // namespace tarnwick
