/*
 * Checks the providers behind the category list: the stored selection, the category tree in its
 * nested, flattened and pinned forms, and the streams that follow the selected category. Each test
 * writes rows straight into the table, reads the streams through the shared provider container and
 * compares the ids in order. Streams load asynchronously, so a test pumps the event loop before it
 * looks at a value. The tree test also publishes the signed-in user to the container, as the lists
 * depend on it.
 */
#include "CategoryTestSupport.h"

#include "core/categories/CategoryTreeState.h"
#include "core/categories/CurrentShowWhatNotifier.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
class CategoryTreeStateTest : public CategoryDbTest
{
protected:
    // The base fixture comes first, then the stored keys go, so that the default selection seen by
    // a test is not one left by an earlier test. Waiting for each removal keeps it from landing
    // after a test has begun to write the same keys.
    void SetUp() override
    {
        CategoryDbTest::SetUp();
        for (const char *key :
            { "state_current_show_category", "state_current_show_what", "root_category_expanded" }) {
            QCoro::waitFor(SpUtil::remove(QString::fromLatin1(key)));
        }
    }
    // Pumps events until the stream has finished loading and fails the test on a stream error.
    // Without a value it returns a default-constructed one, so the caller's comparison fails
    // instead of dereferencing an empty optional; the dereference inside decltype is never
    // evaluated.
    template <typename Stream> static auto settled(Stream &stream)
    {
        EXPECT_TRUE(processEventsUntil([&] { return !stream.isLoading(); }));
        EXPECT_TRUE(stream.error().isEmpty()) << stream.error().toStdString();
        return stream.value().value_or(std::decay_t<decltype(*stream.value())> {});
    }
    static QStringList ids(const QList<TreeNode> &nodes)
    {
        QStringList out;
        for (const TreeNode &n : nodes) {
            out.append(n.id);
        }
        return out;
    }
    static QStringList ids(const QList<CategoryEntity> &rows)
    {
        QStringList out;
        for (const CategoryEntity &c : rows) {
            // The inbox record has no id, so its title stands in and keeps it visible in a
            // comparison.
            out.append(c.categoryIndexId.isEmpty() ? c.title : c.categoryIndexId);
        }
        return out;
    }
    // The user id is left unset, so putCategory fills in the current user; call setUser first if
    // the owner matters.
    static CategoryEntity cat(const char *id, const char *parent, qint64 trend)
    {
        return CategoryEntity { .categoryIndexId = QString::fromLatin1(id),
            .parentIndexId = QString::fromLatin1(parent),
            .title = QString::fromLatin1(id),
            .expanded = 1,
            .trend = trend,
            .syncState = 100 };
    }
    ProviderContainer &c = globalProviderContainer();
};
} // namespace

// With nothing stored the list shows the inbox as one category; choosing a category stores it
// and presets the entry panel; a stored kind outside the known ones reads as one category.
TEST_F(CategoryTreeStateTest, SelectionNotifiers)
{
    EXPECT_EQ(c.read(currentCategoryIndexIdProvider).value(), QString());
    EXPECT_EQ(c.read(currentShowWhatProvider).value(), TaskPageShowWhat::category);
    c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::tag);
    // The fallback -9 matches no kind used here, so a write that never happened cannot pass as a
    // stored one.
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("state_current_show_what"), -9), 2);
    c.read(currentCategoryIndexIdProvider).setShowCategoryId(QStringLiteral("work"));
    EXPECT_EQ(
        SpUtil::getString(QStringLiteral("state_current_show_category"), QString()), QStringLiteral("work"));
    EXPECT_EQ(pendingCategory(), QStringLiteral("work"));
    c.read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
    EXPECT_EQ(pendingCategory(), QString());
    for (auto [stored, kind] :
        { std::pair(qint64(0), TaskPageShowWhat::all), std::pair(qint64(4), TaskPageShowWhat::assignedToMe),
            std::pair(qint64(7), TaskPageShowWhat::category),
            std::pair(qint64(-1), TaskPageShowWhat::category) }) {
        EXPECT_EQ(CurrentShowWhatNotifier::fromNumber(stored), kind) << stored;
    }
}

// The tree holds the live, unarchived categories of the user, with collapsed children kept in
// their node but left out of the flattened list; pinned categories of every level are listed,
// a pinned child of an archived parent too.
TEST_F(CategoryTreeStateTest, TreeNodesFlattenedAndPinned)
{
    setUser(3);
    c.read(userInfoProvider).set(UserInfo::load());
    putCategory(cat("a", "", 100));
    // Collapsed with a child below it: a1x must stay in the node yet be missing from the flattened
    // list.
    putCategory(cat("a1", "a", 10).copyWith({ .expanded = 0 }));
    putCategory(cat("a1x", "a1", 5));
    putCategory(cat("a2", "a", 20).copyWith({ .top = 1, .topTrend = 300 }));
    putCategory(cat("arch", "", 200).copyWith({ .archived = 1 }));
    putCategory(cat("archChild", "arch", 1).copyWith({ .top = 1, .topTrend = 100 }));
    putCategory(cat("new", "", 300).copyWith({ .syncState = 0 }));
    putCategory(cat("gone", "", 400).copyWith({ .syncState = -1, .top = 1 }));
    putCategory(cat("confirmedGone", "", 500).copyWith({ .syncState = -2 }));
    putCategory(cat("otherUser", "", 50).copyWith({ .userId = 8 }));

    const QList<TreeNode> roots = settled(c.read(categoryNodeListStreamProvider));
    // Ordered by rising trend, 100 before 300; the never-uploaded row with state 0 counts as live,
    // while -1 and -2 do not.
    EXPECT_EQ(ids(roots), (QStringList { "a", "new" }));
    ASSERT_EQ(roots.first().children.size(), 2);
    const TreeNode &a1 = roots.first().children.first();
    EXPECT_EQ(std::tuple(a1.depth, a1.isExpanded, a1.hasChildren(), a1.parentId.value_or(QString())),
        std::tuple(1, false, true, QStringLiteral("a")));
    EXPECT_EQ(ids(settled(c.read(categoryNodeListFlattenStreamProvider))),
        (QStringList { "a", "a1", "a2", "new" }));
    // The artificial root sits at depth -1, which puts top-level categories at 0 and a1 at 1.
    const TreeNode root = settled(c.read(categoryNodeListWithRootStreamProvider));
    EXPECT_EQ(std::tuple(root.id, root.depth, root.isExpanded, root.data.has_value()),
        std::tuple(QString(), -1, false, false));
    EXPECT_EQ(ids(root.children), (QStringList { "a", "new" }));
    // Pinned rows follow topTrend, 100 before 300, not their place in the tree.
    EXPECT_EQ(ids(settled(c.read(topCategoryListStreamProvider))), (QStringList { "archChild", "a2" }));

    // A change of the table reaches the lists; another user's categories do not show.
    drive(CategoryService::instance().changeExpanded(*storedCategory(QStringLiteral("a1")), true, true));
    // Expanding a1 reveals a1x, so the flattened list grows from four to five entries.
    EXPECT_TRUE(processEventsUntil([&] {
        return c.read(categoryNodeListFlattenStreamProvider).value().value_or(QList<TreeNode> {}).size() == 5;
    }));
    setUser(8);
    c.read(userInfoProvider).set(UserInfo::load());
    EXPECT_EQ(ids(settled(c.read(categoryNodeListStreamProvider))), QStringList { "otherUser" });
}

// The selected category's record, its sub-categories and the chain from its root; the inbox
// stands in for the empty id and for a row that does not exist.
TEST_F(CategoryTreeStateTest, SelectedCategoryAndAncestors)
{
    putCategory(cat("r", "", 1));
    putCategory(cat("p", "r", 1));
    putCategory(cat("leaf", "p", 1));
    putCategory(cat("leafChild", "leaf", 1));
    putCategory(cat("loopA", "loopB", 1));
    putCategory(cat("loopB", "loopA", 1));

    EXPECT_EQ(settled(c.read(currentCategoryStreamProvider)), CurrentCategoryStream::inboxRecord());
    EXPECT_EQ(ids(settled(c.read(currentCategoryAncestorsStreamProvider))), QStringList { "收集箱" });
    // Under the inbox the sub-list holds the top-level categories; the looping pair is absent,
    // since each of them has a parent.
    EXPECT_EQ(ids(TreeNode::fromCategoryWithSubList(settled(c.read(currentCategorySubListStreamProvider)))),
        (QStringList { "r" }));

    c.read(currentCategoryIndexIdProvider).setShowCategoryId(QStringLiteral("leaf"));
    // Waits for the length because the inbox chain from before has one entry and could otherwise
    // be read as the result.
    EXPECT_TRUE(processEventsUntil([&] {
        return c.read(currentCategoryAncestorsStreamProvider)
                   .value()
                   .value_or(QList<CategoryEntity> {})
                   .size()
            == 3;
    }));
    EXPECT_EQ(
        ids(*c.read(currentCategoryAncestorsStreamProvider).value()), (QStringList { "r", "p", "leaf" }));
    EXPECT_EQ(ids(TreeNode::fromCategoryWithSubList(settled(c.read(currentCategorySubListStreamProvider)))),
        (QStringList { "leafChild" }));

    c.read(currentCategoryIndexIdProvider).setShowCategoryId(QStringLiteral("missing"));
    EXPECT_TRUE(processEventsUntil([&] {
        return c.read(currentCategoryStreamProvider).value() == CurrentCategoryStream::inboxRecord();
    }));

    // Parent links that loop end the walk.
    EXPECT_EQ(
        ids(drive(CurrentCategoryAncestorsStream::getAncestors(*storedCategory(QStringLiteral("loopA"))))),
        (QStringList { "loopB", "loopA" }));
    // No category at all gives an empty chain, unlike the inbox selection, which gives one record.
    EXPECT_TRUE(drive(CurrentCategoryAncestorsStream::getAncestors(std::nullopt)).isEmpty());
}
