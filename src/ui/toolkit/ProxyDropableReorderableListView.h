#pragma once

#include "core/toolkit/ListGeometry.h"

#include <QListView>
#include <QPointer>
#include <QScrollArea>

#include <functional>

namespace tarnwick {

// The scrolling list every list page is built from: an optional header, the rows and an
// optional footer in one scroll view, with the list's padding shared out between them
// (ListGeometry::sharePadding).
//
// Rows come from the caller's model and are painted by the caller's delegate, so a long list
// costs only the rows on screen. Every row must carry a non-empty key (kKeyRole, normally the
// record's id); a row without one is a programming error and is reported in the log.
//
// No row can be dragged with the pointer. Order changes through each row's reorder actions:
// offered to assistive technology ("移到开头", "上移", "下移", "移到末尾"; left and right for a
// horizontal list) and on the keyboard (Alt with Up, Down, Home, End on the current row). They
// call `onReorder(from, to)`, where `to` counts places before the row is taken out: one down is
// from + 2, to the end is the row count. The list keeps no order of its own; the caller changes
// its data.
class ProxyDropableReorderableListView : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kKeyRole = Qt::UserRole + 0x4b45;
    using OnReorder = std::function<void(int from, int to)>;

    explicit ProxyDropableReorderableListView(
        QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Vertical);

    void setModel(QAbstractItemModel *model);
    void setItemDelegate(QAbstractItemDelegate *delegate);
    void setHeader(QWidget *header);
    void setFooter(QWidget *footer);
    void setPadding(const QMargins &padding);
    void setOnReorder(OnReorder onReorder) { m_onReorder = std::move(onReorder); }
    // The list is only as long as its content instead of filling its parent.
    void setShrinkWrap(bool shrinkWrap);

    // The view that shows the rows (selection, current row, the delegate's editor).
    QListView *rowsView() const { return m_rows; }
    QWidget *header() const { return m_header; }
    QWidget *footer() const { return m_footer; }
    Qt::Orientation orientation() const { return m_orientation; }
    // The padding each part got.
    ListGeometry::Padding sharedPadding() const;

    QList<ReorderAction> reorderActions(int row) const;
    // Runs the named action of `row`; false when the row does not offer it.
    bool triggerReorder(int row, ReorderAction::Kind kind);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void checkKeys(int first, int last);

    Qt::Orientation m_orientation;
    QWidget *m_content;
    QListView *m_rows;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_footer;
    QMargins m_padding;
    bool m_shrinkWrap = false;
    OnReorder m_onReorder;
};

// The plain sibling for short lists of fixed rows (sub-tasks on the detail page): the same
// list without header and footer.
using ProxyReorderableListView = ProxyDropableReorderableListView;

} // namespace tarnwick
