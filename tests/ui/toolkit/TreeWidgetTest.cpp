// The tree view: rows and guides of a node table, expanding and collapsing through the button
// and the keyboard, taps and right clicks, and a new tree replacing the old.
#include "ToolkitTestSupport.h"

#include "common/TestEnvironment.h"

#include "ui/toolkit/TreeWidget.h"

#include <QLabel>

using namespace tarnwick;

namespace {

TreeWidgetNode node(const QString &id, std::optional<QString> parent, bool expanded = false,
    QList<TreeWidgetNode> children = {})
{
    TreeWidgetNode n;
    n.id = id;
    n.parentId = std::move(parent);
    n.expanded = expanded;
    n.children = std::move(children);
    n.data = id;
    return n;
}

// root ""  ├ a (collapsed: a1, a2)  ├ b  └ c (expanded: c1)
TreeWidgetNode sample()
{
    return node(QString(), std::nullopt, true,
        { node("a", QString(), false, { node("a1", QStringLiteral("a")), node("a2", QStringLiteral("a")) }),
            node("b", QString()), node("c", QString(), true, { node("c1", QStringLiteral("c")) }) });
}

class TreeWidgetTest : public test::ToolkitFixture
{
protected:
    void TearDown() override
    {
        delete tree;
        ToolkitFixture::TearDown();
    }
    TreeWidget *open(TreeWidgetNode root, int animationMs = 0)
    {
        TreeWidget::Options o;
        o.nodeBuilder = [](const TreeWidgetNode &n) {
            return new QLabel(n.id.isEmpty() ? QStringLiteral("分类") : n.id);
        };
        o.onTap = [this](const TreeWidgetNode &n) { taps.append(n.id); };
        o.onSecondaryTap = [this](const TreeWidgetNode &n, const QPoint &) { rightClicks.append(n.id); };
        o.onExpansionChanged = [this](const TreeWidgetNode &n, bool expanded) {
            expansions.append({ n.id, expanded });
        };
        o.rowPadding = QMargins(12, 0, 0, 0);
        o.animationMs = animationMs;
        tree = new TreeWidget(std::move(root), std::move(o), window);
        tree->setGeometry(0, 0, 360, 400);
        tree->show();
        settle();
        return tree;
    }

    TreeWidget *tree = nullptr;
    QStringList taps;
    QStringList rightClicks;
    QList<std::pair<QString, bool>> expansions;
};

} // namespace

// Every node has a row, collapsed or not; the rows of collapsed parents are hidden; a childless
// row has no expand button and the root row no guide column.
TEST_F(TreeWidgetTest, RowsGuidesAndButtons)
{
    open(sample());
    for (const char *id : { "", "a", "a1", "a2", "b", "c", "c1" }) {
        EXPECT_NE(tree->row(QString::fromLatin1(id)), nullptr) << id;
    }
    EXPECT_TRUE(tree->isRowShown(QStringLiteral("c1")));
    EXPECT_FALSE(tree->isRowShown(QStringLiteral("a1")));
    EXPECT_FALSE(tree->row(QStringLiteral("a1"))->isVisible());
    EXPECT_TRUE(tree->row(QStringLiteral("c1"))->isVisible());
    EXPECT_TRUE(tree->guides(QString()).isEmpty());
    EXPECT_EQ(tree->guides(QStringLiteral("c1")).size(), 2);
    EXPECT_TRUE(tree->guides(QStringLiteral("c1")).first().blank);
    EXPECT_TRUE(tree->guides(QStringLiteral("c")).first().endsAtMiddle);
    EXPECT_FALSE(tree->guides(QStringLiteral("a")).first().endsAtMiddle);

    // The expand button is a child of the row only where there are children.
    const auto buttons = [&](const char *id) {
        return tree->row(QString::fromLatin1(id))
            ->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)
            .size();
    };
    EXPECT_EQ(buttons("a"), 2) << "content and expand button";
    EXPECT_EQ(buttons("b"), 1) << "content only";
}

// The expand button flips the node's flag, shows or hides its children (their rows stay built)
// and reports the new flag; the arrow keys do the same from the keyboard.
TEST_F(TreeWidgetTest, ExpandingAndCollapsing)
{
    open(sample());
    QWidget *aRow = tree->row(QStringLiteral("a"));
    QWidget *button = aRow->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).last();
    click(button);
    EXPECT_TRUE(tree->node(QStringLiteral("a"))->expanded);
    EXPECT_TRUE(tree->row(QStringLiteral("a1"))->isVisible());
    QWidget *a1 = tree->row(QStringLiteral("a1"));

    click(button);
    EXPECT_FALSE(tree->node(QStringLiteral("a"))->expanded);
    EXPECT_FALSE(tree->row(QStringLiteral("a1"))->isVisible());
    EXPECT_EQ(tree->row(QStringLiteral("a1")), a1) << "collapsed rows stay built";

    QTest::keyClick(tree->row(QStringLiteral("c")), Qt::Key_Left);
    settle();
    EXPECT_FALSE(tree->row(QStringLiteral("c1"))->isVisible());
    QTest::keyClick(tree->row(QStringLiteral("c")), Qt::Key_Right);
    settle();
    EXPECT_TRUE(tree->row(QStringLiteral("c1"))->isVisible());

    const QList<std::pair<QString, bool>> expected { { "a", true }, { "a", false }, { "c", false },
        { "c", true } };
    EXPECT_EQ(expansions, expected);
    EXPECT_TRUE(taps.isEmpty()) << "the expand button is not a tap on the row";
}

// The children fade and fold over the tree's animation time; the default is 300 ms.
TEST_F(TreeWidgetTest, ExpandAnimates)
{
    EXPECT_EQ(TreeWidget::Options {}.animationMs, 300);
    open(sample(), 50);
    tree->toggle(QStringLiteral("a"));
    EXPECT_TRUE(tree->row(QStringLiteral("a1"))->isVisible()) << "shown at once, growing";
    tree->toggle(QStringLiteral("a"));
    EXPECT_TRUE(tree->row(QStringLiteral("a1"))->isVisible()) << "still fading out";
    ASSERT_TRUE(
        test::processEventsUntil([&] { return !tree->row(QStringLiteral("a1"))->isVisible(); }, 10000));
}

// Taps and right clicks report the row's node; a new tree replaces the old rows.
TEST_F(TreeWidgetTest, TapsAndNewTree)
{
    open(sample());
    click(tree->row(QStringLiteral("b")));
    click(tree->row(QString()));
    QTest::mouseClick(tree->row(QStringLiteral("c1")), Qt::RightButton);
    EXPECT_EQ(taps, (QStringList { QStringLiteral("b"), QString() }));
    EXPECT_EQ(rightClicks, QStringList { QStringLiteral("c1") });

    tree->setRoot(node(QStringLiteral("shared"), std::nullopt, true, { node("x", QString()) }));
    settle();
    EXPECT_EQ(tree->row(QStringLiteral("b")), nullptr);
    ASSERT_NE(tree->row(QStringLiteral("x")), nullptr);
    // A child with an empty parent id finds a root whose id is not empty.
    ASSERT_EQ(tree->guides(QStringLiteral("x")).size(), 1);
    EXPECT_TRUE(tree->guides(QStringLiteral("x")).first().endsAtMiddle);
    // A root without children shows its row only.
    tree->setRoot(node(QString(), std::nullopt, true));
    settle();
    EXPECT_EQ(tree->row(QString())->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}
