#pragma once

#include "core/model/CategoryWithSub.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// A node of the category tree as the views show it: the category (with its sub-tree as read),
// its depth and expanded flag, and its child nodes whether expanded or not. The virtual root
// above the roots has an empty id, no data, no parent id and depth -1. Immutable value.
struct TreeNode
{
    QString id = {};
    std::optional<CategoryWithSub> data = std::nullopt;
    QList<TreeNode> children = {};
    std::optional<QString> parentId = std::nullopt;
    bool isExpanded = false;
    int depth = 0;

    bool hasChildren() const { return !children.isEmpty(); }
    const CategoryEntity *category() const { return data ? &data->category : nullptr; }

    // The categories as nodes, `depth` for the first level, children one deeper, order kept.
    static QList<TreeNode> fromCategoryWithSubList(const QList<CategoryWithSub> &list, int depth = 0);
    // The node above the roots.
    static TreeNode virtualRoot(QList<TreeNode> roots, bool expanded);
    // Display order: each node, then, only when its category is expanded, its children in turn.
    static QList<TreeNode> flatten(const QList<TreeNode> &roots);
};

} // namespace tarnwick
