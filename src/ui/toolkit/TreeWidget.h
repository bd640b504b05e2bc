#pragma once

#include "core/toolkit/TreeGuideRule.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>

class QPainter;

namespace tarnwick {

// One node of a tree as TreeWidget shows it. `data` is whatever the caller's rows show (the
// category trees carry a CategoryWithSub).
struct TreeWidgetNode
{
    QString id;
    // None for the root; the empty text marks a child of the tree's root, whatever its id.
    std::optional<QString> parentId;
    bool expanded = false;
    QList<TreeWidgetNode> children;
    std::any data;

    bool hasChildren() const { return !children.isEmpty(); }
};

enum class IndentStyle { squareJoint };

// The guide lines in the indentation columns.
struct Indentation
{
    int width = 24;
    // The scheme's outline-variant colour when none is given.
    std::optional<QColor> color;
    int thickness = 1;
    IndentStyle style = IndentStyle::squareJoint;
};

// Paints one indentation column: a vertical line through its middle (to the bottom, or to
// mid-height for a last child) and, next to the content, the joint to the right edge.
struct IndentLinePainter
{
    QColor color;
    int thickness = 1;
    IndentStyle style = IndentStyle::squareJoint;
    TreeGuideRule::Column column;

    void paint(QPainter &painter, const QRect &rect) const;
};

class TreeNodeView;

// A tree as a column of rows, each child indented under its parent with ├ └ │ guides, the
// children of a node fading in and out over 300 ms as it is expanded and collapsed (they stay
// built while hidden). What a row shows comes from the caller's builder; the tree draws the
// structure, the expand buttons and the highlight of the selected node. The expanded flags live
// in the tree's copy of the nodes and change only through the expand buttons (and the arrow
// keys); the caller stores them from the expansion callback.
class TreeWidget : public QWidget
{
    Q_OBJECT
public:
    using NodeBuilder = std::function<QWidget *(const TreeWidgetNode &node)>;

    struct Options
    {
        NodeBuilder nodeBuilder;
        std::function<void(const TreeWidgetNode &node)> onTap;
        std::function<void(const TreeWidgetNode &node)> onLongPress;
        std::function<void(const TreeWidgetNode &node, const QPoint &globalPos)> onSecondaryTap;
        // After the node's flag was flipped.
        std::function<void(const TreeWidgetNode &node, bool expanded)> onExpansionChanged;
        QMargins rowPadding;
        Indentation indentation;
        std::optional<QString> selectedId;
        int rowHeight = 40;
        int animationMs = 300;
    };

    TreeWidget(TreeWidgetNode root, Options options, QWidget *parent = nullptr);
    ~TreeWidget() override;

    // Shows a new tree (the nodes' own expanded flags decide what is open).
    void setRoot(TreeWidgetNode root);
    void setSelectedId(std::optional<QString> id);

    // The tree's current copy of the node, if shown.
    const TreeWidgetNode *node(const QString &id) const;
    // The row of a node (its content, expand button and guides).
    QWidget *row(const QString &id) const;
    // Whether the node's row is on screen: every ancestor is expanded.
    bool isRowShown(const QString &id) const;
    // The guide columns of a node's row.
    QList<TreeGuideRule::Column> guides(const QString &id) const;
    // What the expand button does.
    void toggle(const QString &id);

    const Options &options() const { return m_options; }

private:
    friend class TreeNodeView;
    void build();
    void indexNode(TreeWidgetNode *node, int depth);
    QColor guideColor() const;

    TreeWidgetNode m_root;
    Options m_options;
    TreeGuideRule::Table m_table;
    QHash<QString, TreeWidgetNode *> m_nodes;
    QHash<QString, int> m_depths;
    QHash<QString, TreeNodeView *> m_views;
    QPointer<TreeNodeView> m_rootView;
};

} // namespace tarnwick
