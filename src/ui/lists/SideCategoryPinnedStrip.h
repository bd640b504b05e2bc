#pragma once

#include "core/model/CategoryEntity.h"

#include <QWidget>

class QStandardItemModel;

namespace tarnwick {

class ProxyDropableReorderableListView;

// The side panel's pinned categories: one tile per category in pinned order, in a horizontal
// list whose move actions reorder them. Takes no room while nothing is pinned.
class SideCategoryPinnedStrip : public QWidget
{
    Q_OBJECT
public:
    explicit SideCategoryPinnedStrip(QWidget *parent = nullptr);

    const QList<CategoryEntity> &pinned() const { return m_pinned; }
    ProxyDropableReorderableListView *list() const { return m_list; }
    // What a tap on tile `index` does: the task list shows that category.
    void tapTile(int index);
    // A reported move: the old index and the new one counted in the gaps before the tile leaves.
    void moveTile(int from, int to);
    // The right-click menu's items of a tile, in order.
    static QStringList menuItems();
    void runMenuItem(int index, const QString &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QList<CategoryEntity> m_pinned;
    QStandardItemModel *m_model;
    ProxyDropableReorderableListView *m_list;
    QWidget *m_error;
};

} // namespace tarnwick
