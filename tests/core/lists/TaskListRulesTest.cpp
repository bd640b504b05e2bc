#include "ListRowsSupport.h"

#include "core/lists/QuadrantPreset.h"
#include "core/lists/QuadrantRule.h"
#include "core/lists/TaskListReorder.h"

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

using Decision = TaskListReorder::Decision;

// A flattened list: the pinned group (title 0, P at 1), another group (title 2, L at 3), the
// manual group (title 4, A B C D at 5..8) and the completed group (title 9, X at 10).
QList<TaskListReorder::Entry> example()
{
    const QString manual = TaskListReorder::kManualKey;
    Todo pinned;
    pinned.top = 1;
    QList<TaskListReorder::Entry> e;
    e.append({ "task_group_title_top", std::nullopt });
    e.append({ "task_group_title_top", row("P", pinned) });
    e.append({ "task_group_title_other", std::nullopt });
    e.append({ "task_group_title_other", row("L") });
    e.append({ manual, std::nullopt });
    for (const char *id : { "A", "B", "C", "D" }) {
        e.append({ manual, row(id) });
    }
    e.append({ "task_group_title_completed", std::nullopt });
    e.append({ "task_group_title_completed", row("X") });
    return e;
}

// Every rule of a requested move, and the order each allowed move shows.
TEST(TaskListReorder, MovesOfTheWorkedExample)
{
    struct Case
    {
        int from, to;
        bool manual;
        Decision::Kind kind;
        const char *warning;
        QStringList order; // the manual group afterwards, for allowed moves
    };
    const QList<Case> cases {
        { 5, 8, true, Decision::move, "", { "B", "C", "A", "D" } },
        { 8, 5, true, Decision::move, "", { "D", "A", "B", "C" } },
        { 5, 9, true, Decision::move, "", { "B", "C", "D", "A" } },
        { 6, 8, true, Decision::move, "", { "A", "C", "B", "D" } }, // move down on B
        { 6, 5, true, Decision::move, "", { "B", "A", "C", "D" } }, // move up on B
        { 5, 4, true, Decision::warn, "不能拖动到置顶区域", {} },
        { 7, 0, true, Decision::warn, "不能拖动到置顶区域", {} },
        { 8, 10, true, Decision::warn, "不能拖动到其它分组", {} },
        { 5, 11, true, Decision::warn, "不能拖动到其它分组", {} },
        { 4, 6, true, Decision::warn, "仅支持拖拽待办项", {} },
        { 1, 3, true, Decision::warn, "置顶项不支持调整顺序", {} },
        { 10, 6, true, Decision::warn, "仅待处理待办支持调整顺序", {} },
        { 5, 8, false, Decision::warn, "仅手动排序支持调整顺序", {} },
        { -1, 3, true, Decision::ignore, "", {} },
        { 11, 3, true, Decision::ignore, "", {} },
    };
    const QList<TaskListReorder::Entry> entries = example();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("move %1 -> %2").arg(c.from).arg(c.to).toStdString());
        const Decision d = TaskListReorder::decide(entries, c.from, c.to, c.manual);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.warning, QString::fromUtf8(c.warning));
        if (c.kind == Decision::move) {
            EXPECT_EQ(TaskListReorder::reorderIdsByGapIndex({ "A", "B", "C", "D" }, d.gap, d.from), c.order);
        }
    }
}

// Out-of-range arguments leave the ids alone; the optimistic order puts its known ids first.
TEST(TaskListReorder, IdHelpers)
{
    const QStringList ids { "A", "B", "C" };
    EXPECT_EQ(TaskListReorder::reorderIdsByGapIndex(ids, 4, 0), ids);
    EXPECT_EQ(TaskListReorder::reorderIdsByGapIndex(ids, -1, 0), ids);
    EXPECT_EQ(TaskListReorder::reorderIdsByGapIndex(ids, 1, 3), ids);
    EXPECT_EQ(TaskListReorder::reorderIdsByGapIndex({}, 0, 0), QStringList {});
    EXPECT_EQ(TaskListReorder::reorderIdsByGapIndex(ids, 3, 0), (QStringList { "B", "C", "A" }));

    EXPECT_EQ(TaskListReorder::applyOptimisticOrderIds({}, ids), ids);
    // Unknown ids are skipped, repeats kept once, ids the order lacks follow in their own order.
    EXPECT_EQ(TaskListReorder::applyOptimisticOrderIds({ "C", "gone", "A", "C" }, { "A", "B", "C", "N" }),
        (QStringList { "C", "A", "B", "N" }));
    EXPECT_EQ(titlesOf(TaskListReorder::applyOptimisticOrderToTodoList({ "C", "A" }, { row("A"), row("B"), row("C") })),
        (QStringList { "C", "A", "B" }));
}

// The "+" of a quadrant presets the entry so that the new task is listed in that quadrant, with
// every other field of the pending entry kept, and as a top-level task.
TEST(QuadrantPreset, NewTaskLandsInItsQuadrant)
{
    const QDate today(2025, 3, 7);
    Todo pending;
    pending.title = QStringLiteral("写周报");
    pending.parentIndexId = QStringLiteral("someParent");
    pending.timeHour = 9;
    pending.timeMinute = 30;
    pending.dateYear = 2025;
    pending.dateMonth = 4;
    pending.dateDay = 1;
    pending.categoryIndexId = QStringLiteral("work");
    struct Case
    {
        int quadrant;
        QList<qint64> levels;
        qint64 wantLevel;
        bool wantDate;
        int listedIn; // the quadrant the stored task falls into
    };
    const QList<Case> cases {
        { 1, { 1, 2 }, 1, true, 1 },
        { 2, { 1, 2 }, 1, false, 2 },
        { 3, { 1, 2 }, 0, true, 3 },
        { 4, { 1, 2 }, 0, false, 4 },
        { 1, { 3, 0, 2 }, 2, true, 1 },
        { 2, { 2 }, 2, false, 2 },
        // Only "not important" counts as important: the important quadrants take level 0 and the
        // others the first level that is not important.
        { 1, { 0 }, 0, true, 1 },
        { 3, { 0 }, 1, true, 3 },
        { 4, { 0, 1 }, 2, false, 4 },
        // A number outside 1..4 stands for quadrant 1, the quadrant its page lists.
        { 7, { 1, 2 }, 1, true, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("quadrant %1").arg(c.quadrant).toStdString());
        const Todo t = QuadrantPreset::apply(pending, c.quadrant, c.levels, today);
        EXPECT_EQ(t.importantLevel, c.wantLevel);
        EXPECT_EQ(t.dateYear, c.wantDate ? 2025 : 0);
        EXPECT_EQ(t.dateMonth, c.wantDate ? 3 : 0);
        EXPECT_EQ(t.dateDay, c.wantDate ? 7 : 0);
        EXPECT_TRUE(t.parentIndexId.isEmpty());
        EXPECT_EQ(t.title, pending.title);
        EXPECT_EQ(t.timeHour, 9);
        EXPECT_EQ(t.timeMinute, 30);
        EXPECT_EQ(t.categoryIndexId, pending.categoryIndexId);
        for (int q = 1; q <= 4; ++q) {
            EXPECT_EQ(QuadrantRule::matchesQuadrant(t, c.levels, q, today, 3), q == c.listedIn) << q;
        }
    }
    EXPECT_EQ(QuadrantPreset::minNonZeroImportantLevel({ 1, 2 }), 1);
    EXPECT_EQ(QuadrantPreset::minNonZeroImportantLevel({}), 1);
    EXPECT_EQ(QuadrantPreset::minNonZeroImportantLevel({ 0 }), 1);
    EXPECT_EQ(QuadrantPreset::minNonZeroImportantLevel({ 3, 0, 2 }), 2);
}

} // namespace
} // namespace tarnwick::test
