/*
 * Shows the pinned categories as a row of tiles and carries out what the user does to them. The
 * top-category stream is the source: its changes run follow(), which replaces m_pinned and refills
 * the model in the same order, so a model row is also an index into m_pinned. Taps, moves and menu
 * choices come back as such indices, are checked against m_pinned and go on to the shared
 * providers. None of them edits m_pinned or the model itself, so a new order shows once the stream
 * reports it.
 */
#include "ui/lists/SideCategoryPinnedStrip.h"

#include "core/base/ProviderContainer.h"
#include "core/categories/CategoryOperations.h"
#include "core/categories/CategoryTreeState.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/toolkit/ColorUtil.h"
#include "ui/lists/SideCategorySection.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolTipUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace tarnwick {

namespace {

// Carries the border colour from follow() to the delegate. It must differ from kKeyRole, which the
// same items also hold.
constexpr int kColorRole = Qt::UserRole + 1;

// A 56 × 56 tile (4 of margin, 8 of inset): the title in up to three lines, shrunk down to
// size 10 when it does not fit, inside a rounded border in the category's colour.
class TileDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(64, 64); }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The inset is the margin of 4 plus half the 1.5 pen, because a stroke is centred on its
        // path: the outer edge of the border then lies exactly 4 inside the cell.
        const QRectF tile = QRectF(option.rect).adjusted(4.75, 4.75, -4.75, -4.75);
        const QColor color = index.data(kColorRole).value<QColor>();
        p->setPen(QPen(color, 1.5));
        p->setBrush(ToolkitTheme::color(ToolkitTheme::scheme().surface));
        p->drawRoundedRect(tile, 8, 8);
        const QRect text = option.rect.adjusted(12, 12, -12, -12);
        const QString title = index.data(Qt::DisplayRole).toString();
        QFont font = ToolkitTheme::font(ToolkitTheme::data().labelLarge);
        const int flags = Qt::AlignCenter | Qt::TextWrapAnywhere;
        // Tries sizes in half-point steps and keeps the first that fits both the inset's height
        // and three lines: from 12 that is 12, 11.5, down to 7.5. When none fits, the last size
        // tried stays and the clip below cuts the rest.
        for (double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12; size >= 7.5; size -= 0.5) {
            font.setPointSizeF(size);
            const QFontMetrics fm(font);
            const QRect need = fm.boundingRect(text, flags, title);
            if (need.height() <= text.height() && need.height() <= 3 * fm.lineSpacing()) {
                break;
            }
        }
        p->setFont(font);
        p->setPen(ToolkitTheme::color(ToolkitTheme::scheme().onSurface));
        p->setClipRect(text);
        p->drawText(text, flags, title);
        p->restore();
    }
};

} // namespace

SideCategoryPinnedStrip::SideCategoryPinnedStrip(QWidget *parent)
    : QWidget(parent)
    , m_model(new QStandardItemModel(this))
    , m_list(new ProxyDropableReorderableListView(this, Qt::Horizontal))
    , m_error(nullptr)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_list->setObjectName(QStringLiteral("pinnedCategories"));
    m_list->setModel(m_model);
    // A view does not own its delegate, so m_list is made the parent that deletes it.
    m_list->setItemDelegate(new TileDelegate(m_list));
    m_list->setPadding(QMargins(12, 0, 12, 0));
    m_list->setFixedHeight(64 + 16);
    m_list->setOnReorder([this](int from, int to) { moveTile(from, to); });
    // An item view receives its context-menu events on the viewport, so the filter sits there and
    // the event position can go straight to indexAt().
    m_list->rowsView()->viewport()->installEventFilter(this);
    connect(m_list->rowsView(), &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { tapTile(i.row()); });
    column->addWidget(m_list);
    auto *error = new QLabel(this);
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setContentsMargins(16, 4, 16, 4);
    m_error = error;
    column->addWidget(error);
    // Connected only after m_error is set, because follow() dereferences it.
    connect(&globalProviderContainer().read(topCategoryListStreamProvider), &StreamStateBase::changed, this,
        &SideCategoryPinnedStrip::follow);
    ToolkitTheme::follow(this, [this] { follow(); });
}

void SideCategoryPinnedStrip::follow()
{
    const CategoryListStream &stream = globalProviderContainer().read(topCategoryListStreamProvider);
    static_cast<QLabel *>(m_error)->setText(stream.error());
    m_error->setVisible(!stream.error().isEmpty());
    // The model keeps its old rows here, but the emptied m_pinned makes the index checks of the
    // tile actions turn down any of them.
    if (!stream.value()) {
        m_list->hide();
        m_pinned.clear();
        return;
    }
    m_pinned = *stream.value();
    m_model->clear();
    for (const CategoryEntity &category : m_pinned) {
        auto *item = new QStandardItem(category.title);
        item->setData(category.categoryIndexId, ProxyDropableReorderableListView::kKeyRole);
        item->setData(ColorUtil::fromCategory(category), kColorRole);
        // Qt would render a tooltip that looks like markup as rich text, and titles are free text.
        item->setToolTip(ToolTipUtil::plainText(category.title));
        m_model->appendRow(item);
    }
    m_list->setVisible(!m_pinned.isEmpty());
}

void SideCategoryPinnedStrip::tapTile(int index)
{
    if (index < 0 || index >= m_pinned.size()) {
        return;
    }
    ProviderContainer &c = globalProviderContainer();
    c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    c.read(currentCategoryIndexIdProvider).setShowCategoryId(m_pinned.at(index).categoryIndexId);
}

void SideCategoryPinnedStrip::moveTile(int from, int to)
{
    // `to` counts gaps, so it may equal the size: with three tiles, moving the first to the end is
    // from 0, to 3.
    if (from < 0 || from >= m_pinned.size() || to < 0 || to > m_pinned.size()) {
        return;
    }
    // Note the argument order: reorderTop() gets `to` before `from`.
    globalProviderContainer().read(categoryOperationsProvider).reorderTop(m_pinned, to, from);
}

QStringList SideCategoryPinnedStrip::menuItems()
{
    return { QStringLiteral("取消置顶"), QStringLiteral("添加子分类"), QStringLiteral("成员") };
}

void SideCategoryPinnedStrip::runMenuItem(int index, const QString &item)
{
    if (index < 0 || index >= m_pinned.size()) {
        return;
    }
    // A copy, since the action may bring a stream change that replaces m_pinned while the category
    // is still in use.
    const CategoryEntity category = m_pinned.at(index);
    if (item == QStringLiteral("取消置顶")) {
        globalProviderContainer().read(categoryOperationsProvider).pinToTop(category, category.top != 1);
    } else if (item == QStringLiteral("添加子分类")) {
        TaskLeftSliderWidget::showAddSubCategoryDialog(this, category);
    } else if (item == QStringLiteral("成员")) {
        SideCategorySection::memberAction(this, category);
    }
}

bool SideCategoryPinnedStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->rowsView()->viewport() && event->type() == QEvent::ContextMenu) {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        const int index = m_list->rowsView()->indexAt(menu->pos()).row();
        // Empty space gives row -1 and leaves the event to the base class.
        if (index >= 0) {
            const QStringList labels = menuItems();
            // Matched to menuItems() by position, so both lists need the same length and order.
            const QStringList icons { QStringLiteral("unpin"), QStringLiteral("add"), QStringLiteral("person") };
            QList<SecondaryTapDialogItem> items;
            const QColor color = ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.8);
            for (int i = 0; i < labels.size(); ++i) {
                items.append({ IconUtil::icon(icons.at(i), color, 20), labels.at(i) });
            }
            // The choice arrives through a callback, by which time the strip may have been
            // destroyed.
            QPointer<SideCategoryPinnedStrip> self(this);
            DialogUtil::showSecondaryTapDialog(this, menu->globalPos(), items, [self, index, labels](int chosen) {
                if (self && chosen >= 0 && chosen < labels.size()) {
                    self->runMenuItem(index, labels.at(chosen));
                }
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarnwick
