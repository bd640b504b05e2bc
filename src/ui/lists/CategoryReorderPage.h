#pragma once

#include "core/categories/TreeNode.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QStandardItemModel;

namespace tarnwick {

class ProxyDropableReorderableListView;
class RowAnimations;

// "分类排序": the category tree in display order, where a row's move actions reorder it among
// the rows (which may give it another parent) and its arrow opens or closes its children.
// A row dragged with the pointer goes into the gap it is let go over, or, let go over the
// middle of another row (outlined meanwhile), becomes that category's child. Refused moves are
// shown as error cards; nothing is written for them.
class CategoryReorderPage : public QWidget
{
    Q_OBJECT
public:
    // Where a dragged row would land: a gap (counted before the row is taken out) or onto a row.
    struct DropTarget
    {
        int index = -1; // -1: nowhere
        bool onto = false;
        bool operator==(const DropTarget &) const = default;
    };

    explicit CategoryReorderPage(QWidget *parent = nullptr);

    const QList<TreeNode> &rows() const { return m_rows; }
    ProxyDropableReorderableListView *list() const { return m_list; }
    // A move of row `from` to the gap `to` (counted before the row is taken out).
    void moveRow(int from, int to);
    // A drop of row `from` onto row `target`: the category becomes the target's child.
    void dropRow(int from, int target);
    // What the arrow of a row with children does.
    void toggleRow(int row);
    // Where the row being dragged would land now.
    const DropTarget &dropTarget() const { return m_target; }
    const RowAnimations &arrows() const { return *m_arrows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the refusal of a move; the live tree shows a success by itself.
    static QCoro::Task<void> reorder(QList<TreeNode> rows, int to, int from);
    static QCoro::Task<void> changeParent(TreeNode node, TreeNode target);
    void follow();
    // The landing place for the pointer at `pos` while row `from` is dragged.
    DropTarget targetAt(const QPoint &pos, int from) const;
    bool dragEvent(QEvent *event);
    void endDrag();

    QList<TreeNode> m_rows;
    QStackedWidget *m_body;
    QStandardItemModel *m_model;
    // The arrows turning after their category opened or closed, by category id.
    RowAnimations *m_arrows;
    ProxyDropableReorderableListView *m_list;
    QWidget *m_error = nullptr;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    DropTarget m_target;
};

} // namespace tarnwick
