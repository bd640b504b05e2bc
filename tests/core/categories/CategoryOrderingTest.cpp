#include "CategoryTestSupport.h"

#include "core/categories/CategoryOperations.h"
#include "core/categories/CategoryOrdering.h"
#include "core/categories/CategoryService.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
TreeNode row(const char *id, const char *parent, int depth, qint64 trend)
{
    const CategoryEntity category { .categoryIndexId = QString::fromLatin1(id),
        .parentIndexId = QString::fromLatin1(parent),
        .expanded = 1,
        .trend = trend };
    return TreeNode { .id = category.categoryIndexId,
        .data = CategoryWithSub { .category = category },
        .parentId = category.parentIndexId,
        .isExpanded = true,
        .depth = depth };
}

QStringList idsAt(const QList<TreeNode> &rows, const QList<int> &indices)
{
    QStringList ids;
    for (int i : indices) {
        ids.append(rows.at(i).id);
    }
    return ids;
}

class CategoryOrderingTest : public CategoryDbTest
{
protected:
    CategoryService &service = CategoryService::instance();

    // The user's live tree as the reorder page shows it.
    static QList<TreeNode> flattened()
    {
        const CategoryQueryDTO query { .userId = SpUtil::getInt(QStringLiteral("userId"), -1),
            .parentIndexIdList = { QString() },
            .syncStateList = { 0, 1, 100 },
            .archiveStateList = { 0 } };
        return TreeNode::flatten(
            TreeNode::fromCategoryWithSubList(drive(CategoryDao::instance().getCategoryWithSubList(query))));
    }
    static int indexOf(const QList<TreeNode> &rows, const char *id)
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id == QLatin1String(id)) {
                return i;
            }
        }
        return -1;
    }
    static CategoryEntity cat(const char *id, const char *parent, qint64 trend, qint64 expanded = 1)
    {
        return CategoryEntity { .categoryIndexId = QString::fromLatin1(id),
            .parentIndexId = QString::fromLatin1(parent),
            .expanded = expanded,
            .trend = trend,
            .syncState = 100 };
    }
};
} // namespace

// Where a drop lands: before the first row, between siblings (mean, or above + 5000 when too
// close), as the last sibling of the row above, or as the first child of an expanded row above.
TEST(CategoryOrderingPlan, Positions)
{
    // a(100) [a1(10), a2(11)], b(101), c(104), d(300)
    const QList<TreeNode> rows { row("a", "", 0, 100), row("a1", "a", 1, 10), row("a2", "a", 1, 11),
        row("b", "", 0, 101), row("c", "", 0, 104), row("d", "", 0, 300), row("e", "", 0, 1000) };
    const qint64 step = 12345;
    struct Case
    {
        int gap, old;
        const char *parent;
        qint64 trend;
        QStringList pushed;
    } cases[] = {
        { 0, 5, "", 100 - step, {} },
        { 5, 6, "", 202, {} }, // between c(104) and d(300)
        { 4, 6, "", 102, {} }, // between b(101) and c(104)
        { 1, 6, "a", 10 - step, {} }, // first child of the expanded a
        { 3, 6, "a", 11 + step, {} }, // below a2, above the shallower b: last child of a
        { 7, 0, "", 1000 + step, {} },
        { 2, 6, "a", 10 + 5000, { "a2" } },
    };
    for (const Case &c : cases) {
        const CategoryOrdering::ReorderPlan plan = CategoryOrdering::planReorder(rows, c.gap, c.old, step);
        EXPECT_EQ(plan.parentIndexId, QString::fromLatin1(c.parent)) << c.gap;
        EXPECT_EQ(plan.trend, c.trend) << c.gap;
        EXPECT_EQ(idsAt(rows, plan.pushed), c.pushed) << c.gap;
    }
}

// A push moves the rows after the drop by one shared step while they lie too close to the row
// before them, so their order is kept, and it stops at the end of the sibling group instead of
// reaching the children of another parent.
TEST(CategoryOrderingPlan, PushKeepsOrderAndParent)
{
    // r: x(100) y(101) [y1(102)] z(102) w(20000); then the roots after r's group.
    const QList<TreeNode> rows { row("r", "", 0, 1), row("x", "r", 1, 100), row("y", "r", 1, 101),
        row("y1", "y", 2, 102), row("z", "r", 1, 102), row("w", "r", 1, 20000), row("s", "", 0, 2),
        row("s1", "s", 1, 103) };
    const qint64 step = 10000;
    const auto plan = CategoryOrdering::planReorder(rows, 2, 7, step);
    EXPECT_EQ(plan.trend, 5100);
    EXPECT_EQ(idsAt(rows, plan.pushed), (QStringList { "y", "z" })); // w is far enough above z's new key
    EXPECT_EQ(CategoryOrdering::getNextSameLevelIndex(2, rows), 4);
    EXPECT_EQ(CategoryOrdering::getNextSameLevelIndex(5, rows), -1); // the next depth-1 row is s's child
    EXPECT_EQ(CategoryOrdering::getNextSameLevelIndex(3, rows), -1);

    // The dragged row is no neighbour of anyone: dragging z up between x and y pushes only y.
    const auto up = CategoryOrdering::planReorder(rows, 2, 4, step);
    EXPECT_EQ(idsAt(rows, up.pushed), QStringList { "y" });

    // Pinned list: to the end, between far keys, and a push of every close follower by one step.
    const QList<qint64> tops { 500, 501, 502, 600, 30000 };
    EXPECT_EQ(CategoryOrdering::planReorderTop(tops, 5, 0, 12000).topTrend, 42000);
    EXPECT_EQ(CategoryOrdering::planReorderTop(tops, 4, 0, 12000).topTrend, 15300);
    const auto top = CategoryOrdering::planReorderTop(tops, 1, 4, 12000);
    EXPECT_EQ(top.topTrend, 6500);
    EXPECT_EQ(top.pushed, (QList<int> { 1, 2, 3 })); // 600 now lies below 502's new key
}

// Reordering writes the moved row (and pushed neighbours), queues no intent and asks for an
// upload; nothing may leave or enter a shared family, and the top level is the personal family,
// so a shared root keeps its place among the roots. Inside the share its categories reorder.
TEST_F(CategoryOrderingTest, ReorderAcrossFamilies)
{
    setUser(5);
    putCategory(cat("p1", "", 100).copyWith({ .ownerId = 5 }));
    putCategory(cat("p1a", "p1", 10));
    putCategory(cat("shared", "", 200).copyWith({ .ownerId = 5 }));
    putCategory(cat("s1", "shared", 10));
    putCategory(cat("s2", "shared", 20));
    putCategory(cat("p2", "", 300).copyWith({ .ownerId = 5 }));
    putMember(QStringLiteral("shared"), 9, 1, 1);
    CategoryOperations &ops = globalProviderContainer().read(categoryOperationsProvider);

    QList<TreeNode> rows = flattened(); // p1 p1a shared s1 s2 p2
    ASSERT_EQ(rows.size(), 6);
    // A personal root moves to the top of the roots.
    EXPECT_TRUE(drive(ops.reorder(rows, 0, indexOf(rows, "p2"))).isSuccess());
    EXPECT_LT(storedCategory(QStringLiteral("p2"))->trend, 100);
    EXPECT_EQ(storedCategory(QStringLiteral("p2"))->syncState, 1);
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 1);
    // s2 moves above its sibling s1, inside the share.
    rows = flattened(); // p2 p1 p1a shared s1 s2
    EXPECT_TRUE(drive(ops.reorder(rows, indexOf(rows, "s1"), indexOf(rows, "s2"))).isSuccess());
    EXPECT_LT(storedCategory(QStringLiteral("s2"))->trend, 10);
    EXPECT_EQ(storedCategory(QStringLiteral("s2"))->parentIndexId, QStringLiteral("shared"));

    rows = flattened(); // p2 p1 p1a shared s2 s1
    const CategoryMoveResult leavesShare
        = CategoryMoveResult::deniedByListFamily(ListFamilyMoveDenyReason::sharedToNonSharedOrInbox);
    struct Case
    {
        const char *moved;
        int gap;
        CategoryMoveResult result;
    } refused[] = {
        // the shared root among the roots: to the top, and between two personal roots
        { "shared", 0, leavesShare },
        { "shared", 1, leavesShare },
        // a shared sub-category to the top level, under a personal root, a personal one into the share
        { "s1", 0, leavesShare },
        { "s1", 2, leavesShare },
        { "p1a", 5, CategoryMoveResult::deniedByListFamily(ListFamilyMoveDenyReason::nonSharedToShared) },
        // below itself or its own sub-tree
        { "p1", 2, CategoryMoveResult::deniedByChildOrSelf() },
        { "p1", 3, CategoryMoveResult::deniedByChildOrSelf() },
    };
    for (const Case &c : refused) {
        const CategoryEntity before = *storedCategory(QString::fromLatin1(c.moved));
        EXPECT_EQ(drive(ops.reorder(rows, c.gap, indexOf(rows, c.moved))), c.result) << c.moved << c.gap;
        EXPECT_EQ(*storedCategory(QString::fromLatin1(c.moved)), before);
    }
    EXPECT_EQ(CategoryMoveResult::deniedByChildOrSelf().toastText(),
        QStringLiteral("不能将分类移动到自己的子分类"));
    EXPECT_EQ(leavesShare.toastText(), QStringLiteral("不支持将共享清单内容移动到非共享清单或收集箱"));
    // A personal root moves among the roots: p1 goes to the top.
    EXPECT_TRUE(drive(ops.reorder(rows, 0, indexOf(rows, "p1"))).isSuccess());
    EXPECT_LT(storedCategory(QStringLiteral("p1"))->trend, storedCategory(QStringLiteral("p2"))->trend);
}

// Dropping onto a row re-parents: the trend stays without children and goes above the largest
// child's with them; the move is queued for upload. A viewer of a shared category may not move.
TEST_F(CategoryOrderingTest, ChangeParentAndRights)
{
    setUser(5);
    putCategory(cat("a", "", 100));
    putCategory(cat("b", "", 200));
    putCategory(cat("b1", "b", 40000));
    putCategory(cat("b2", "b", 30000));
    putCategory(cat("c", "", 300));
    QList<TreeNode> rows = flattened();

    EXPECT_TRUE(
        drive(service.changeParent(rows.at(indexOf(rows, "a")), rows.at(indexOf(rows, "c")))).isSuccess());
    EXPECT_EQ(storedCategory(QStringLiteral("a"))->parentIndexId, QStringLiteral("c"));
    EXPECT_EQ(storedCategory(QStringLiteral("a"))->trend, 100);
    EXPECT_TRUE(
        drive(service.changeParent(rows.at(indexOf(rows, "b")), rows.at(indexOf(rows, "c")))).isSuccess());
    EXPECT_GE(storedCategory(QStringLiteral("b"))->trend, 50000);
    EXPECT_LE(storedCategory(QStringLiteral("b"))->trend, 59999);
    EXPECT_EQ(intents.calls, (QStringList { "category:a", "category:b" }));
    rows = flattened();
    EXPECT_EQ(drive(service.changeParent(rows.at(indexOf(rows, "c")), rows.at(indexOf(rows, "b1")))),
        CategoryMoveResult::deniedByChildOrSelf());
    EXPECT_EQ(drive(service.changeParent(TreeNode {}, rows.at(indexOf(rows, "c")))),
        CategoryMoveResult::emptyCategoryId());

    // A viewer of someone else's shared category.
    putCategory(cat("theirs", "", 400).copyWith({ .ownerId = 9 }));
    putCategory(cat("t1", "theirs", 10));
    putCategory(cat("t2", "theirs", 20));
    putMember(QStringLiteral("theirs"), 5, 1, 0);
    rows = flattened();
    EXPECT_EQ(drive(service.changeParent(rows.at(indexOf(rows, "t2")), rows.at(indexOf(rows, "t1")))),
        CategoryMoveResult::deniedByPermission());
    EXPECT_EQ(drive(service.reorder(rows, indexOf(rows, "t1"), indexOf(rows, "t2"))),
        CategoryMoveResult::deniedByPermission());
    EXPECT_EQ(storedCategory(QStringLiteral("t2"))->parentIndexId, QStringLiteral("theirs"));
}

// Parent links that form a loop (written by a faulty sync) neither hang a move nor pass for a
// shared family: the looping categories count as personal.
TEST_F(CategoryOrderingTest, StoredCycle)
{
    setUser(5);
    putCategory(cat("x", "y", 10));
    putCategory(cat("y", "x", 20));
    putCategory(cat("home", "", 30));
    const ListFamilyMoveDecision decision
        = drive(service.decideCategoryParentChange(QStringLiteral("x"), QStringLiteral("home")));
    EXPECT_TRUE(decision.allowed);
    const TreeNode x { .id = QStringLiteral("x"),
        .data = CategoryWithSub { .category = *storedCategory(QStringLiteral("x")) } };
    const TreeNode home { .id = QStringLiteral("home"),
        .data = CategoryWithSub { .category = *storedCategory(QStringLiteral("home")) } };
    EXPECT_TRUE(drive(service.changeParent(x, home)).isSuccess());
    EXPECT_EQ(drive(service.resolveRootIdOrEmpty(QStringLiteral("y"))), QStringLiteral("home"));
}

// Reordering pinned categories writes only topTrend; close followers are pushed by one step.
TEST_F(CategoryOrderingTest, ReorderPinned)
{
    QList<CategoryEntity> pinned;
    for (auto [id, top] :
        { std::pair("a", 500), std::pair("b", 501), std::pair("c", 502), std::pair("d", 30000) }) {
        pinned.append(putCategory(cat(id, "", 1).copyWith({ .top = 1, .topTrend = top })));
    }
    EXPECT_TRUE(drive(service.reorderTop(pinned, 1, 3)));
    const qint64 b = storedCategory(QStringLiteral("b"))->topTrend;
    const qint64 c = storedCategory(QStringLiteral("c"))->topTrend;
    const qint64 d = storedCategory(QStringLiteral("d"))->topTrend;
    EXPECT_EQ(c - b, 1);
    EXPECT_GE(b, 10501);
    EXPECT_GT(d, 500);
    EXPECT_LT(d, b);
    EXPECT_EQ(storedCategory(QStringLiteral("d"))->top, 1);
    EXPECT_TRUE(intents.calls.isEmpty());
    EXPECT_EQ(pushes, 1);
}

// A move that would push a neighbour the user may only view (a root shared with them without
// the write right) is refused as a whole and writes nothing, in the tree and among the pinned;
// with the write right the same moves push the neighbour along.
TEST_F(CategoryOrderingTest, PushedNeighboursNeedTheWriteRight)
{
    setUser(5);
    for (const qint64 canWrite : { 0, 1 }) {
        SCOPED_TRACE(canWrite);
        drive(CategoryDao::instance().deleteAll());
        drive(CategoryMemberDao::instance().deleteAll());
        putCategory(cat("a", "", 100).copyWith({ .ownerId = 5, .top = 1, .topTrend = 500 }));
        putCategory(cat("theirs", "", 101).copyWith({ .ownerId = 9, .top = 1, .topTrend = 501 }));
        putCategory(cat("b", "", 30000).copyWith({ .ownerId = 5, .top = 1, .topTrend = 30000 }));
        putMember(QStringLiteral("theirs"), 5, 1, canWrite);
        toasts.clear();
        const CategoryEntity before = *storedCategory(QStringLiteral("theirs"));

        // b dropped between a and theirs, whose keys lie too close: theirs would be pushed.
        const QList<TreeNode> rows = flattened();
        const CategoryMoveResult moved
            = drive(service.reorder(rows, indexOf(rows, "theirs"), indexOf(rows, "b")));
        QList<CategoryEntity> pinned;
        for (const char *id : { "a", "theirs", "b" }) {
            pinned.append(*storedCategory(QString::fromLatin1(id)));
        }
        const bool topMoved = drive(service.reorderTop(pinned, 1, 2));

        if (canWrite == 0) {
            EXPECT_EQ(moved, CategoryMoveResult::deniedByPermission());
            EXPECT_FALSE(topMoved);
            EXPECT_EQ(toastTexts(), QStringList { CategoryService::refusalText() });
            EXPECT_EQ(*storedCategory(QStringLiteral("theirs")), before);
            EXPECT_EQ(storedCategory(QStringLiteral("b"))->trend, 30000);
            EXPECT_EQ(storedCategory(QStringLiteral("b"))->topTrend, 30000);
            EXPECT_EQ(storedCategory(QStringLiteral("b"))->syncState, 100);
        } else {
            EXPECT_TRUE(moved.isSuccess());
            EXPECT_TRUE(topMoved);
            EXPECT_GT(
                storedCategory(QStringLiteral("theirs"))->trend, storedCategory(QStringLiteral("b"))->trend);
            EXPECT_GT(storedCategory(QStringLiteral("theirs"))->topTrend,
                storedCategory(QStringLiteral("b"))->topTrend);
            EXPECT_EQ(storedCategory(QStringLiteral("theirs"))->syncState, 1);
        }
    }
}
