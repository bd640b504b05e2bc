#pragma once

#include "core/model/CategoryEntity.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tarnwick {

class TreeWidget;
struct TreeNode;
struct TreeWidgetNode;

// A category picker: the optional rows "全部" and "收集箱", then the live category tree under
// its root row "分类", the chosen category highlighted. A tap answers the row's category (the
// "all" category for "全部", none for "收集箱" and for the root row when there is no inbox row;
// the root row does nothing while the inbox row is there). Expanding or collapsing a node is
// stored at once: the root's flag in the settings, a category's in its record.
class CategorySelectWidget : public QWidget
{
    Q_OBJECT
public:
    using OnSelected = std::function<void(const std::optional<CategoryEntity> &)>;

    CategorySelectWidget(bool showInbox, bool showAll, std::optional<CategoryEntity> chosen, OnSelected onSelected,
        QWidget *parent = nullptr);

    // The "all" category: the empty category with id "all" and title "全部".
    static CategoryEntity allCategory();
    // The live tree as the tree view shows it (a node's data is its CategoryEntity).
    static TreeWidgetNode toWidgetNode(const TreeNode &node);

    TreeWidget *tree() const { return m_tree; }

private:
    void follow();
    void tap(const TreeWidgetNode &node);

    bool m_showInbox;
    bool m_showAll;
    std::optional<CategoryEntity> m_chosen;
    OnSelected m_onSelected;
    QVBoxLayout *m_column;
    QPointer<TreeWidget> m_tree;
    QPointer<QLabel> m_error;
};

} // namespace tarnwick
