#include "ui/lists/SidePageDelegate.h"

#include "ui/lists/SidePageModel.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowSwipe.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractItemView>

#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

SidePageDelegate::SidePageDelegate(
    QString batchText, SidePageModel &model, const TaskItemOptions &taskOptions, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_batchText(std::move(batchText))
    , m_model(model)
    , m_tasks(new TaskItemDelegate(model, taskOptions, this))
{
}

TaskGroupTitle SidePageDelegate::titleOf(const QModelIndex &index) const
{
    TaskGroupTitle title;
    title.title = index.data(SidePageModel::TitleRole).toString();
    const int group = index.data(SidePageModel::GroupRole).toInt();
    title.count = group >= 0 && group < m_model.groups().size() ? int(m_model.groups().at(group).todos.size()) : 0;
    title.expanded = index.data(SidePageModel::ExpandedRole).toBool();
    title.decoration.buttonText = m_batchText;
    title.decoration.buttonColor = ToolkitTheme::color(ToolkitTheme::scheme().primary);
    title.decoration.buttonIcon = TaskGroupDecoration::doneBatchIcon();
    return title;
}

QSize SidePageDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_model.taskAt(index.row())) {
        return m_tasks->sizeHint(option, index);
    }
    const bool header = index.data(SidePageModel::IsHeaderRole).toBool();
    if (header) {
        return QSize(option.rect.width(), TaskRowPainter::kTitleRowHeight);
    }
    const TodoWithCategory *item = m_model.itemAt(index.row());
    const QSize size(option.rect.width(), kRowHeight);
    return item ? TaskRowSwipe::heightShared(m_tasks->swipe(), item->todo, size) : size;
}

void SidePageDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_model.taskAt(index.row())) {
        m_tasks->paint(p, option, index);
        return;
    }
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor onSurface = ToolkitTheme::color(s.onSurface);
    const QString title = index.data(SidePageModel::TitleRole).toString();

    if (index.data(SidePageModel::IsHeaderRole).toBool()) {
        TaskGroupTitle shown = titleOf(index);
        if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget)) {
            m_titleArrows.setViewport(view->viewport());
        }
        shown.arrowAngle
            = 90.0 * m_titleArrows.fade(index.data(ProxyDropableReorderableListView::kKeyRole).toString(), shown.expanded);
        TaskRowPainter::paintGroupTitle(p, r, shown);
        p->restore();
        return;
    }

    const QRect card = r.adjusted(0, 2, 0, -2);
    QPainterPath box;
    box.addRoundedRect(QRectF(card), 8, 8);
    const auto paintRow = [&] {
        p->fillPath(box, ToolkitTheme::color(s.surfaceContainerLow));
        // The mark of a memo or note: a bar.
        const int mark = 16;
        const QRect markRect(card.left() + 12, card.top() + (card.height() - mark) / 2, mark, mark);
        p->fillRect(QRect(markRect.left() + 6, markRect.top(), 4, mark), ToolkitTheme::color(s.primary, 0.7));
        const int textLeft = markRect.right() + 12;
        const int textWidth = card.right() - 12 - textLeft;
        p->setPen(onSurface);
        p->setFont(ToolkitTheme::font(theme.bodyMedium));
        const QString shown = title.isEmpty() ? QStringLiteral("无标题") : title;
        p->drawText(QRect(textLeft, card.top() + 6, textWidth, 22), Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(shown.simplified(), Qt::ElideRight, textWidth));
        p->setPen(ToolkitTheme::color(s.onSurface, 0.5));
        p->setFont(ToolkitTheme::font(theme.bodySmall));
        p->drawText(QRect(textLeft, card.top() + 26, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(
                index.data(SidePageModel::SubtitleRole).toString(), Qt::ElideRight, textWidth));
    };
    const TaskRowSwipe *swipe = m_tasks->swipe();
    const TodoWithCategory *item = m_model.itemAt(index.row());
    if (!swipe || !item || !swipe->paintSwiped(p, box, *item, paintRow)) {
        paintRow();
    }
    p->restore();
}

} // namespace tarnwick
