/*
 * Builds a tree of nodes from nested categories and flattens such a tree into the rows to show,
 * parents before children.
 */
#include "core/categories/TreeNode.h"

namespace tarnwick {

QList<TreeNode> TreeNode::fromCategoryWithSubList(const QList<CategoryWithSub> &list, int depth)
{
    QList<TreeNode> nodes;
    nodes.reserve(list.size());
    for (const CategoryWithSub &item : list) {
        nodes.append(TreeNode {
            .id = item.category.categoryIndexId,
            .data = item,
            .children = fromCategoryWithSubList(item.subList, depth + 1),
            .parentId = item.category.parentIndexId,
            .isExpanded = item.category.expanded == 1,
            .depth = depth,
        });
    }
    return nodes;
}

TreeNode TreeNode::virtualRoot(QList<TreeNode> roots, bool expanded)
{
    // Depth -1 sits one level above roots built at depth 0. The node carries no data, so flatten
    // would not descend into it: pass its children instead.
    return TreeNode { .children = std::move(roots), .isExpanded = expanded, .depth = -1 };
}

namespace {
void appendFlat(const QList<TreeNode> &nodes, QList<TreeNode> &out)
{
    for (const TreeNode &node : nodes) {
        out.append(node);
        // Expansion is read from the category, not from `isExpanded`, so changing only that flag
        // leaves the result as it was. With A open over B and C closed over D, the rows are A, B,
        // C.
        if (node.data && node.data->category.expanded == 1) {
            appendFlat(node.children, out);
        }
    }
}
} // namespace

QList<TreeNode> TreeNode::flatten(const QList<TreeNode> &roots)
{
    QList<TreeNode> out;
    appendFlat(roots, out);
    return out;
}

} // namespace tarnwick
