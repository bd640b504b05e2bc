/*
 * Draws a focus record as a rounded card and turns a left-button release on its delete square into
 * a call of the stored callback with the record's id. deleteRect is the one source of the button's
 * geometry: painting, clicks and the tool tip all pass it the row's rectangle, so what is drawn
 * and what reacts stay the same area. The callback is the only state the class adds, and hover is
 * worked out from the cursor at each paint.
 */
#include "ui/focus/FocusHistoryRecordDelegate.h"

#include "ui/focus/FocusHistoryListModel.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace tarnwick {

FocusHistoryRecordDelegate::FocusHistoryRecordDelegate(
    std::function<void(const QString &)> onDelete, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_onDelete(std::move(onDelete))
{
}

QRect FocusHistoryRecordDelegate::deleteRect(const QRect &row)
{
    // Centred on the card rather than the row, because the row also holds the gap below. For a row
    // at 0,0 that is 300 wide, right() is 299, so the square starts at x = 299 - 8 - 40 = 251 and
    // y = (72 - 40) / 2 = 16.
    const int side = 40;
    return QRect(row.right() - 8 - side, row.top() + (kCardHeight - side) / 2, side, side);
}

QSize FocusHistoryRecordDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The row is 72 + 12 = 84 high; paint leaves the lower 12 pixels empty, which separates the
    // cards.
    return QSize(option.rect.width(), kCardHeight + kGap);
}

void FocusHistoryRecordDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColorScheme &scheme = ToolkitTheme::scheme();
    const ThemeData &theme = ToolkitTheme::data();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), kCardHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ToolkitTheme::color(scheme.surfaceContainerHigh));
    painter->drawRoundedRect(QRectF(card), 12, 12);

    const QRect remove = deleteRect(option.rect);
    const int textLeft = card.left() + 16;
    // Both lines of text stop 8 pixels short of the button and are elided there; in the 300 wide
    // row that gives 251 - 8 - 16 = 227.
    const int textWidth = remove.left() - 8 - textLeft;
    const QFont titleFont = ToolkitTheme::font(theme.bodyLarge);
    const QFont summaryFont = ToolkitTheme::font(theme.bodySmall);
    const QString title = index.data(FocusHistoryListModel::TitleRole).toString();
    const QString summary = index.data(FocusHistoryListModel::SummaryRole).toString();
    painter->setFont(titleFont);
    painter->setPen(ToolkitTheme::color(scheme.onSurface));
    const QRect titleRect(textLeft, card.top() + 12, textWidth, QFontMetrics(titleFont).height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
    painter->setFont(summaryFont);
    painter->setPen(ToolkitTheme::color(scheme.onSurfaceVariant));
    // Placed up from the card's bottom while the title hangs from its top, so a larger font uses
    // up the space between them.
    const QRect summaryRect(textLeft, card.bottom() - 12 - QFontMetrics(summaryFont).height(), textWidth,
        QFontMetrics(summaryFont).height());
    painter->drawText(summaryRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(summaryFont).elidedText(summary, Qt::ElideRight, textWidth));

    // State_MouseOver holds for the whole row, so the cursor's own position decides whether the
    // button is highlighted.
    const bool hovered = (option.state & QStyle::State_MouseOver)
        && remove.contains(option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint());
    if (hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ToolkitTheme::color(scheme.onSurface, 0.08));
        painter->drawEllipse(QRectF(remove));
    }
    const int icon = 20;
    const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    painter->drawPixmap(remove.left() + (remove.width() - icon) / 2,
        remove.top() + (remove.height() - icon) / 2, icon, icon,
        IconUtil::pixmap(QStringLiteral("delete"), ToolkitTheme::color(scheme.onSurfaceVariant), icon, dpr));
    painter->restore();
}

bool FocusHistoryRecordDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && deleteRect(option.rect).contains(mouse->position().toPoint())) {
            // The index is not used after this call, since the callback may change the model.
            // Returning true keeps the base class from handling the release as well.
            m_onDelete(index.data(FocusHistoryListModel::IdRole).toString());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool FocusHistoryRecordDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && deleteRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("删除记录"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace tarnwick
