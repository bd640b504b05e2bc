#pragma once

#include "core/categories/TreeNode.h"

#include <QWidget>

class QLabel;

namespace tarnwick {

class TaskLeftSliderItemWidget;
class TreeWidget;
struct TreeWidgetNode;

// The category part of the side panel: the trees "分类", "我共享的" and "共享给我" with their
// menus, followed by "委派给我". Shown only once the category tree has loaded; its error's text
// stands in its place when loading failed.
class SideCategorySection : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kMySharedRoot = QStringLiteral("__my_shared_root__");
    static inline const QString kSharedToMeRoot = QStringLiteral("__shared_to_me_root__");

    // `assignedToMe` is the panel's "委派给我" entry; the section places it below the trees.
    SideCategorySection(TaskLeftSliderItemWidget *assignedToMe, QWidget *parent = nullptr);

    // The tree of a section by its root key ("" for "分类"); none before the tree has loaded.
    TreeWidget *tree(const QString &rootKey) const;
    QLabel *errorLabel() const { return m_error; }

    // The menu actions of a category row, by the item's text (as the menu reports them).
    void runMenuItem(const TreeNode &node, const QString &item);
    // The items of a category row's menu, in order.
    static QStringList menuItems(const CategoryEntity &category);

    // "成员": the member page of a root category; an explanation for a sub-category; the sign-in
    // prompt when signed out.
    static void memberAction(QWidget *context, const CategoryEntity &category);
    static void openManagePage(QWidget *context, const CategoryEntity &root);

private:
    void rebuild();
    void followSelection();
    TreeWidgetNode sectionRoot(const QString &key, bool expanded, const QList<TreeNode> &roots) const;
    QWidget *buildCategoryNodeRow(const TreeWidgetNode &node, bool showSharedMarkerOnRoot) const;
    TreeWidget *buildSharedTree(TreeWidgetNode treeRoot, bool showSharedMarkerOnRoot);
    void showMenu(const TreeNode &node, const QPoint &globalPos);

    QWidget *m_trees;
    QLabel *m_error;
    TaskLeftSliderItemWidget *m_assignedToMe;
    QList<TreeWidget *> m_treeViews;
    QString m_builtKey;
};

} // namespace tarnwick
