#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick {

// The indentation guides of a tree view (├ └ │ and blank columns), decided from a table of the
// nodes' ids, parent ids and children, without any widget.
class TreeGuideRule
{
public:
    struct Node
    {
        // None for the root (and any node above the tree); the empty text marks a child of the
        // tree's root, whatever the root's own id.
        std::optional<QString> parentId;
        // The ids of the children, in order.
        QStringList childIds;
    };
    // Every node of the tree by id, the root included.
    using Table = QHash<QString, Node>;

    // One indentation column of a row.
    struct Column
    {
        // Nothing drawn: the ancestor at the next level has no later sibling.
        bool blank = false;
        // The vertical line stops at mid-height (the node is the last child: └).
        bool endsAtMiddle = false;
        // The column next to the content: a horizontal line from its middle to its right edge.
        bool joint = false;
        bool operator==(const Column &) const = default;
    };

    // The parent of a node: the node named by its parent id; the root when that id is empty and
    // names no node; none when the id is none or names no node.
    static std::optional<QString> resolveParent(const Table &table, const QString &rootId, const QString &id);
    // The ancestors of a node from the top (normally the root) down to its parent. A loop of
    // parent ids ends the walk at the first repeated node.
    static QStringList ancestors(const Table &table, const QString &rootId, const QString &id);
    // The `depth` columns of the row of node `id`, shown at that depth (the root at 0).
    static QList<Column> columns(const Table &table, const QString &rootId, const QString &id, int depth);

private:
    static bool isLastChild(const Table &table, const QString &parentId, const QString &id);
};

} // namespace tarnwick
