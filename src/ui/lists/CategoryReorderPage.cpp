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
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace tarnwick {

namespace {

constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kHasChildrenRole = Qt::UserRole + 2;
constexpr int kExpandedRole = Qt::UserRole + 3;
constexpr int kRowHeight = 44;

QRect arrowRect(const QRect &row)
{
    return QRect(row.right() - 16 - 24 + 1, row.top() + (row.height() - 24) / 2, 24, 24);
}

// A row: the title indented by 16 per level, and an arrow for a category with children that
// points right while it is closed and down while it is open.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), kRowHeight);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ThemeData &theme = ToolkitTheme::data();
        const QRect r = option.rect;
        p->save();
        if (option.state & QStyle::State_HasFocus) {
            p->fillRect(r, ToolkitTheme::color(theme.scheme.onSurface, 0.06));
        }
        const int left = r.left() + 16 + 16 * index.data(kDepthRole).toInt();
        const int right = index.data(kHasChildrenRole).toBool() ? arrowRect(r).left() - 8 : r.right() - 16;
        p->setPen(ToolkitTheme::color(theme.scheme.onSurface));
        p->setFont(ToolkitTheme::font(theme.bodyLarge));
        p->drawText(QRect(left, r.top(), right - left, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - left));
        if (index.data(kHasChildrenRole).toBool()) {
            const QRect a = arrowRect(r);
            p->drawPixmap(a.adjusted(4, 4, -4, -4),
                IconUtil::pixmap(index.data(kExpandedRole).toBool() ? QStringLiteral("down") : QStringLiteral("right"),
                    ToolkitTheme::color(theme.scheme.onSurface, 0.6), 16, p->device()->devicePixelRatioF()));
        }
        p->fillRect(QRect(r.left() + 16, r.bottom(), r.width() - 32, 1), ToolkitTheme::color(theme.scheme.outlineVariant));
        p->restore();
    }
};

} // namespace

CategoryReorderPage::CategoryReorderPage(QWidget *parent)
    : QWidget(parent)
    , m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("CategoryReorderPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SidePageTitleBar(QStringLiteral("分类排序"), this));
    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);
    m_body->addWidget(new LoadingWidget(0, 24));
    m_list = new ProxyDropableReorderableListView(m_body);
    m_list->setObjectName(QStringLiteral("categoryReorderList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setOnReorder([this](int from, int to) { moveRow(from, to); });
    m_list->rowsView()->viewport()->installEventFilter(this);
    m_body->addWidget(m_list);
    connect(&globalProviderContainer().read(categoryNodeListFlattenStreamProvider), &StreamStateBase::changed, this,
        &CategoryReorderPage::follow);
    follow();
}

void CategoryReorderPage::follow()
{
    const TreeFlatStream &stream = globalProviderContainer().read(categoryNodeListFlattenStreamProvider);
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
    m_rows = *stream.value();
    const int current = m_list->rowsView()->currentIndex().row();
    m_model->clear();
    for (const TreeNode &node : m_rows) {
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

void CategoryReorderPage::moveRow(int from, int to)
{
    if (from < 0 || from >= m_rows.size() || to < 0 || to > m_rows.size()) {
        return;
    }
    LogUtil::d(QStringLiteral("onReorder: ") + QString::number(from) + QStringLiteral(" -> ") + QString::number(to));
    reorder(m_rows, to, from);
}

QCoro::Task<void> CategoryReorderPage::reorder(QList<TreeNode> rows, int to, int from)
{
    const CategoryMoveResult result
        = co_await globalProviderContainer().read(categoryOperationsProvider).reorder(std::move(rows), to, from);
    if (!result.isSuccess()) {
        ToastUtil::showError(result.toastText());
    }
}

void CategoryReorderPage::toggleRow(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).category() || !m_rows.at(row).hasChildren()) {
        return;
    }
    const CategoryEntity category = *m_rows.at(row).category();
    globalProviderContainer().read(categoryOperationsProvider).changeExpanded(category, category.expanded != 1);
}

bool CategoryReorderPage::eventFilter(QObject *watched, QEvent *event)
{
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
