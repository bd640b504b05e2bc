/*
 * Works out, from a table of nodes, which lines the indentation columns of a tree row show. The
 * parent chain is walked first, then each level is checked for whether the next node on the path
 * is the last child. The table is only read, and nothing is remembered between calls.
 */
#include "core/toolkit/TreeGuideRule.h"

#include <QSet>

namespace tarnwick {

std::optional<QString> TreeGuideRule::resolveParent(
    const Table &table, const QString &rootId, const QString &id)
{
    const auto node = table.constFind(id);
    if (node == table.cend() || !node->parentId) {
        return std::nullopt;
    }
    const QString &parentId = *node->parentId;
    if (table.contains(parentId)) {
        return parentId;
    }
    if (parentId.isEmpty() && table.contains(rootId)) {
        return rootId;
    }
    return std::nullopt;
}

QStringList TreeGuideRule::ancestors(const Table &table, const QString &rootId, const QString &id)
{
    QStringList chain;
    // The starting id counts as seen, so a loop leading back to it never lists the node as its own
    // ancestor.
    QSet<QString> seen { id };
    std::optional<QString> parent = resolveParent(table, rootId, id);
    while (parent && !seen.contains(*parent)) {
        seen.insert(*parent);
        chain.prepend(*parent);
        parent = resolveParent(table, rootId, *parent);
    }
    return chain;
}

bool TreeGuideRule::isLastChild(const Table &table, const QString &parentId, const QString &id)
{
    const auto parent = table.constFind(parentId);
    return parent != table.cend() && !parent->childIds.isEmpty() && parent->childIds.last() == id;
}

QList<TreeGuideRule::Column> TreeGuideRule::columns(
    const Table &table, const QString &rootId, const QString &id, int depth)
{
    const QStringList chain = ancestors(table, rootId, id);
    const int k = static_cast<int>(chain.size());
    const QString parent = resolveParent(table, rootId, id).value_or(rootId);
    QList<Column> out;
    for (int c = 0; c < depth; ++c) {
        Column column;
        column.joint = c == depth - 1;
        // With ancestors root and A above node B, column 0 is blank when A is the root's last
        // child, and column 1 ends at the middle when B is A's last child.
        if (c + 1 < k && isLastChild(table, chain.at(c), chain.at(c + 1))) {
            column.blank = true;
            column.joint = false;
        } else {
            column.endsAtMiddle = c == k - 1 && isLastChild(table, parent, id);
        }
        out.append(column);
    }
    return out;
}

} // namespace tarnwick
