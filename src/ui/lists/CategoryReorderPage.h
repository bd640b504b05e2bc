#pragma once

#include "core/categories/TreeNode.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QStandardItemModel;

namespace tarnwick {

class ProxyDropableReorderableListView;

// "分类排序": the category tree in display order, where a row's move actions reorder it among
// the rows (which may give it another parent) and its arrow opens or closes its children.
// Refused moves are shown as error cards; nothing is written for them.
class CategoryReorderPage : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryReorderPage(QWidget *parent = nullptr);

    const QList<TreeNode> &rows() const { return m_rows; }
    ProxyDropableReorderableListView *list() const { return m_list; }
    // A move of row `from` to the gap `to` (counted before the row is taken out).
    void moveRow(int from, int to);
    // What the arrow of a row with children does.
    void toggleRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the refusal of a move; the live tree shows a success by itself.
    static QCoro::Task<void> reorder(QList<TreeNode> rows, int to, int from);
    void follow();

    QList<TreeNode> m_rows;
    QStackedWidget *m_body;
    QStandardItemModel *m_model;
    ProxyDropableReorderableListView *m_list;
    QWidget *m_error = nullptr;
};

} // namespace tarnwick
