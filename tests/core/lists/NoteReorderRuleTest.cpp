#include "ListRowsSupport.h"

#include "core/lists/NoteReorderRule.h"

namespace tarnwick::test {
namespace {

// Move requests of the note tab: refused outside the manual order, from or into the pinned run;
// otherwise a reorder of the unpinned part with the gap and index counted within it.
TEST(NoteReorderRule, PinnedRunAndManualOrder)
{
    const QList<TodoWithCategory> notes { row("p1", Todo { .top = 1 }), row("p2", Todo { .top = 1 }), row("a"),
        row("b"), row("c") };
    const auto M = NoteListSortMode::manual;
    const struct
    {
        QList<TodoWithCategory> notes;
        int from, to;
        NoteListSortMode mode;
        QString expected; // a warning, "ignored", or "gap index: titles"
    } cases[] = {
        { notes, 3, 2, NoteListSortMode::updateTimeDesc, "仅手动排序支持调整顺序" },
        { notes, 1, 4, M, "置顶项不支持调整顺序" },
        { notes, 3, 0, M, "不能拖动到置顶区域" },
        { notes, 3, 1, M, "不能拖动到置顶区域" },
        { notes, 3, 2, M, "0 1: a b c" },
        { notes, 2, 5, M, "3 0: a b c" },
        { notes, 4, 3, M, "1 2: a b c" },
        { notes, 7, 5, M, "ignored" },
        { notes.mid(2), 2, 0, M, "0 2: a b c" },
    };
    for (const auto &c : cases) {
        const NoteReorderRule::Plan plan = NoteReorderRule::plan(c.notes, c.from, c.to, c.mode);
        QString got;
        if (const auto *refused = std::get_if<NoteReorderRule::Refused>(&plan)) {
            got = refused->warning;
        } else if (const auto *move = std::get_if<NoteReorderRule::Move>(&plan)) {
            got = QStringLiteral("%1 %2: ").arg(move->gap).arg(move->index) + titlesOf(move->rows).join(u' ');
        } else {
            got = QStringLiteral("ignored");
        }
        EXPECT_EQ(got, c.expected) << c.from << "->" << c.to;
    }
}

} // namespace
} // namespace tarnwick::test
