/*
 * Lists the category tree as flat rows and turns drags into moves. follow copies the stream's
 * nodes into m_rows and the model, one model row per node, so a row number from the view is also
 * an index into m_rows. Mouse events pass through eventFilter to dragEvent, which uses targetAt to
 * tell a gap between rows from a row itself: a drop in a gap changes the order, a drop on a row
 * changes the parent. The page does not move its rows itself; the category operations do the work,
 * and the list changes when the stream reports it.
 */
#include "ui/lists/CategoryReorderPage.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/CategoryOperations.h"
#include "core/categories/CategoryTreeState.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/MyErrorWidget.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/RowAnimations.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace tarnwick {

namespace {

// These roles share the model's items with the title and the list view's kKeyRole, so their
// numbers must differ from that one.
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kHasChildrenRole = Qt::UserRole + 2;
constexpr int kExpandedRole = Qt::UserRole + 3;
constexpr int kReorderRowHeight = 44;
constexpr int kArrowTurnMs = 200;

// Painting and hit testing both use this box, so the arrow is clickable where it is drawn. For a
// row 300 wide and 44 high at the origin, right() is 299, so the box starts at x 260 and y 10 and
// leaves 16 pixels free on the right.
QRect arrowRect(const QRect &row)
{
    return QRect(row.right() - 16 - 24 + 1, row.top() + (row.height() - 24) / 2, 24, 24);
}

// A row: the title indented by 16 per level, and an arrow for a category with children that
// points right while it is closed and down while it is open, turning between the two.
class RowDelegate : public QStyledItemDelegate
{
public:
    // Both references point to objects of the page, so painting sees the current drop target
    // without being told. Whoever changes the target must repaint the viewport.
    RowDelegate(const CategoryReorderPage::DropTarget &target, const RowAnimations &arrows, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_target(target)
        , m_arrows(arrows)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), kReorderRowHeight);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ThemeData &theme = ToolkitTheme::data();
        const QRect r = option.rect;
        p->save();
        if (option.state & QStyle::State_HasFocus) {
            p->fillRect(r, ToolkitTheme::color(theme.scheme.onSurface, 0.06));
        }
        // A category at depth 2 starts at 16 + 32 = 48. The text ends 8 pixels before the arrow
        // box, or 16 before the row's edge if there is no arrow, and is elided to fit.
        const int left = r.left() + 16 + 16 * index.data(kDepthRole).toInt();
        const int right = index.data(kHasChildrenRole).toBool() ? arrowRect(r).left() - 8 : r.right() - 16;
        p->setPen(ToolkitTheme::color(theme.scheme.onSurface));
        p->setFont(ToolkitTheme::font(theme.bodyLarge));
        p->drawText(QRect(left, r.top(), right - left, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - left));
        if (index.data(kHasChildrenRole).toBool()) {
            // The clickable box of 24 shrinks to the 16 pixels of the icon.
            const QRectF a = QRectF(arrowRect(r)).adjusted(4, 4, -4, -4);
            const double turn = RowAnimations::arrowAngle(index.data(kExpandedRole).toBool(),
                m_arrows.progress(index.data(ProxyDropableReorderableListView::kKeyRole).toString()));
            // Moving the origin to the arrow's centre makes it turn in place. The inner save and
            // restore keep the rotation away from the divider and the drop marks below.
            p->save();
            p->translate(a.center());
            p->rotate(turn);
            p->translate(-a.center());
            p->drawPixmap(a.topLeft(), IconUtil::pixmap(QStringLiteral("right"),
                ToolkitTheme::color(theme.scheme.onSurface, 0.6), 16, p->device()->devicePixelRatioF()));
            p->restore();
        }
        p->fillRect(QRect(r.left() + 16, r.bottom(), r.width() - 32, 1), ToolkitTheme::color(theme.scheme.outlineVariant));
        // Where a dragged row would land: this row outlined, or a line in the gap above or below.
        const QColor mark = ToolkitTheme::color(theme.paint.accentIcon);
        // An index of 3 with onto set outlines row 3; without it, row 3 draws a line along its
        // top. The gap after the last row has no row below it, so with 5 rows an index of 5 is
        // drawn by row 4 along its bottom.
        if (m_target.onto && m_target.index == index.row()) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(mark, 1.5));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(r).adjusted(8.75, 2.75, -8.75, -2.75), 8, 8);
        } else if (!m_target.onto && m_target.index == index.row()) {
            p->fillRect(QRect(r.left() + 16, r.top(), r.width() - 32, 2), mark);
        } else if (!m_target.onto && m_target.index == index.row() + 1 && m_target.index == index.model()->rowCount()) {
            p->fillRect(QRect(r.left() + 16, r.bottom() - 1, r.width() - 32, 2), mark);
        }
        p->restore();
    }

private:
    const CategoryReorderPage::DropTarget &m_target;
    const RowAnimations &m_arrows;
};

} // namespace

CategoryReorderPage::CategoryReorderPage(QWidget *parent)
    : QWidget(parent)
    , m_model(new QStandardItemModel(this))
    , m_arrows(new RowAnimations(kArrowTurnMs, this))
{
    setObjectName(QStringLiteral("CategoryReorderPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SidePageTitleBar(QStringLiteral("分类排序"), this));
    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);
    // Must be the first page of the stack, since follow selects the loading view by index 0.
    m_body->addWidget(new LoadingWidget(0, 24));
    m_list = new ProxyDropableReorderableListView(m_body);
    m_list->setObjectName(QStringLiteral("categoryReorderList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RowDelegate(m_target, *m_arrows, m_list));
    m_arrows->setViewport(m_list->rowsView()->viewport());
    // Moves reported by the list view itself end in the same method as the drags handled by this
    // page.
    m_list->setOnReorder([this](int from, int to) { moveRow(from, to); });
    // Both filters are needed: Qt delivers mouse events to the viewport but key events, such as
    // Escape, to the view.
    m_list->rowsView()->viewport()->installEventFilter(this);
    m_list->rowsView()->installEventFilter(this);
    m_body->addWidget(m_list);
    connect(&globalProviderContainer().read(categoryNodeListFlattenStreamProvider), &StreamStateBase::changed, this,
        &CategoryReorderPage::follow);
    // The signal reports later changes; a value the stream already holds has to be fetched here.
    follow();
}

// Shows one of three pages: the error, the loading view or the list. Only a stream with a value
// and no error reaches the part that replaces the rows.
void CategoryReorderPage::follow()
{
    const TreeFlatStream &stream = globalProviderContainer().read(categoryNodeListFlattenStreamProvider);
    // The error view is made for one message, so it is dropped on each change and built again if
    // there is still an error.
    if (m_error) {
        m_body->removeWidget(m_error);
        m_error->deleteLater();
        m_error = nullptr;
    }
    if (!stream.error().isEmpty()) {
        m_error = new MyErrorWidget(stream.error());
        m_body->addWidget(m_error);
        m_body->setCurrentWidget(m_error);
        return;
    }
    if (!stream.value()) {
        // A reload keeps the list up; only the first load shows the loading view.
        if (m_body->currentWidget() != m_list) {
            m_body->setCurrentIndex(0);
        }
        return;
    }
    // A drag's rows are gone once the tree changes under it.
    if (m_pressRow >= 0) {
        endDrag();
    }
    // A category opened or closed (here or elsewhere) turns its arrow to the new state.
    QHash<QString, bool> wasExpanded;
    // The old states must be collected before m_rows is overwritten below.
    for (const TreeNode &node : std::as_const(m_rows)) {
        if (node.category()) {
            wasExpanded.insert(node.id, node.category()->expanded == 1);
        }
    }
    m_rows = *stream.value();
    for (const TreeNode &node : std::as_const(m_rows)) {
        const auto was = wasExpanded.constFind(node.id);
        // A category that was not in the list before has no earlier state, so it appears with its
        // arrow already in place.
        if (node.category() && was != wasExpanded.cend() && was.value() != (node.category()->expanded == 1)) {
            m_arrows->start(node.id);
        }
    }
    // Clearing the model loses the current row, so its number is kept and restored. It is kept by
    // position, not by category, and dropped if the new list is too short.
    const int current = m_list->rowsView()->currentIndex().row();
    m_model->clear();
    for (const TreeNode &node : m_rows) {
        // A node without a category still gets a row, with an empty title, so that model rows and
        // m_rows keep the same numbering.
        auto *item = new QStandardItem(node.category() ? node.category()->title : QString());
        item->setData(node.id, ProxyDropableReorderableListView::kKeyRole);
        item->setData(node.depth, kDepthRole);
        item->setData(node.hasChildren(), kHasChildrenRole);
        item->setData(node.category() && node.category()->expanded == 1, kExpandedRole);
        m_model->appendRow(item);
    }
    if (current >= 0 && current < m_model->rowCount()) {
        m_list->rowsView()->setCurrentIndex(m_model->index(current, 0));
    }
    m_body->setCurrentWidget(m_list);
}

// from is a row, but to is a gap, counted before the row of that number. With 5 rows, to may
// therefore be 5, the end of the list, while from stops at 4.
void CategoryReorderPage::moveRow(int from, int to)
{
    if (from < 0 || from >= m_rows.size() || to < 0 || to > m_rows.size()) {
        return;
    }
    LogUtil::d(QStringLiteral("onReorder: ") + QString::number(from) + QStringLiteral(" -> ") + QString::number(to));
    // The target goes before the source here, the reverse of this method's own parameters.
    reorder(m_rows, to, from);
}

// The rows come by value, because follow may replace m_rows while the operation is awaited.
// Nothing of the page is used after the wait; a failure just shows its message.
QCoro::Task<void> CategoryReorderPage::reorder(QList<TreeNode> rows, int to, int from)
{
    const CategoryMoveResult result
        = co_await globalProviderContainer().read(categoryOperationsProvider).reorder(std::move(rows), to, from);
    if (!result.isSuccess()) {
        ToastUtil::showError(result.toastText());
    }
}

// Here target is a row that becomes the new parent, not a gap, so it must be below the row count,
// and a row cannot be dropped on itself.
void CategoryReorderPage::dropRow(int from, int target)
{
    if (from < 0 || from >= m_rows.size() || target < 0 || target >= m_rows.size() || from == target) {
        return;
    }
    LogUtil::d(QStringLiteral("onDrop: ") + QString::number(from) + QStringLiteral(" -> ") + QString::number(target));
    changeParent(m_rows.at(from), m_rows.at(target));
}

QCoro::Task<void> CategoryReorderPage::changeParent(TreeNode node, TreeNode target)
{
    const CategoryMoveResult result = co_await globalProviderContainer().read(categoryOperationsProvider).changeParent(
        std::move(node), std::move(target));
    if (!result.isSuccess()) {
        ToastUtil::showError(result.toastText());
    }
}

// Translates a position into a drop target for the dragged row from; a default DropTarget means
// there is nowhere to drop.
CategoryReorderPage::DropTarget CategoryReorderPage::targetAt(const QPoint &pos, int from) const
{
    QListView *view = m_list->rowsView();
    const QModelIndex index = view->indexAt(pos);
    DropTarget target;
    if (!index.isValid()) {
        // Below the last row: the end of the list.
        if (m_model->rowCount() > 0 && pos.y() > view->visualRect(m_model->index(m_model->rowCount() - 1, 0)).bottom()) {
            target.index = m_model->rowCount();
        }
    } else {
        // The outer quarters of a row mean the gap on that side, the middle the row itself.
        const QRect r = view->visualRect(index);
        // For row 2 of 44-pixel rows, top is 88, bottom 131 and a quarter 11: y 88 to 98 gives gap
        // 2, y 99 to 120 the row itself, and y 121 to 131 gap 3. The middle of the dragged row
        // gives no target.
        const int quarter = r.height() / 4;
        if (pos.y() < r.top() + quarter) {
            target.index = index.row();
        } else if (pos.y() > r.bottom() - quarter) {
            target.index = index.row() + 1;
        } else if (index.row() != from) {
            target = { index.row(), true };
        }
    }
    // A gap next to the row itself moves nothing.
    if (!target.onto && (target.index == from || target.index == from + 1)) {
        return {};
    }
    return target;
}

// Returns true when the event belongs to a drag and must not reach the list view. The cast holds
// because eventFilter passes on just three mouse event types.
bool CategoryReorderPage::dragEvent(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    QListView *view = m_list->rowsView();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QModelIndex index = view->indexAt(pos);
        const bool onArrow = index.isValid() && index.data(kHasChildrenRole).toBool()
            && arrowRect(view->visualRect(index)).contains(pos);
        // A press on an arrow is left out, so that its release can open or close the category.
        // With -1 no drag can start until the next press.
        m_pressRow = mouse->button() == Qt::LeftButton && index.isValid() && !onArrow ? index.row() : -1;
        m_pressPos = pos;
        return false;
    }
    case QEvent::MouseMove:
        if (m_pressRow < 0 || !(mouse->buttons() & Qt::LeftButton)) {
            return false;
        }
        // Small movements still count as a click. Once m_dragging is set the distance is not
        // tested again, so returning to the start does not end the drag.
        if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
            return false;
        }
        m_dragging = true;
        view->viewport()->setCursor(Qt::ClosedHandCursor);
        // Repaints when the target has changed, not on every mouse move.
        if (const DropTarget target = targetAt(pos, m_pressRow); !(target == m_target)) {
            m_target = target;
            view->viewport()->update();
        }
        return true;
    case QEvent::MouseButtonRelease: {
        if (!m_dragging) {
            m_pressRow = -1;
            return false;
        }
        // The source row must be read before endDrag clears it. The drag ends before the move is
        // requested, so a change of the tree that follows finds no drag to cancel.
        const int from = m_pressRow;
        const DropTarget target = targetAt(pos, from);
        endDrag();
        if (target.onto) {
            dropRow(from, target.index);
        } else if (target.index >= 0) {
            moveRow(from, target.index);
        }
        return true;
    }
    default:
        return false;
    }
}

// Ends a drag for a drop, for Escape and for a tree that changes meanwhile. The target is cleared
// before the repaint, so the drop mark disappears with it.
void CategoryReorderPage::endDrag()
{
    m_pressRow = -1;
    m_dragging = false;
    m_target = {};
    m_list->rowsView()->viewport()->unsetCursor();
    m_list->rowsView()->viewport()->update();
}

void CategoryReorderPage::toggleRow(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).category() || !m_rows.at(row).hasChildren()) {
        return;
    }
    const CategoryEntity category = *m_rows.at(row).category();
    // An expanded value of 1 means open, and the opposite state is requested. The arrow turns when
    // the stream brings the new state to follow.
    globalProviderContainer().read(categoryOperationsProvider).changeExpanded(category, category.expanded != 1);
}

bool CategoryReorderPage::eventFilter(QObject *watched, QEvent *event)
{
    // The drag gets the first look at mouse events; what it does not consume goes on to the arrow
    // test or the view.
    if (watched == m_list->rowsView()->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease)
        && dragEvent(event)) {
        return true;
    }
    // Escape is taken just during a drag; otherwise the view handles it as usual.
    if (watched == m_list->rowsView() && event->type() == QEvent::KeyPress && m_dragging
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        endDrag();
        return true;
    }
    // A release that ended a drag has already returned above, so dropping a row over an arrow does
    // not toggle that category.
    if (watched == m_list->rowsView()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_list->rowsView()->indexAt(pos);
        if (index.isValid() && index.data(kHasChildrenRole).toBool()
            && arrowRect(m_list->rowsView()->visualRect(index)).contains(pos)) {
            toggleRow(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnwick
