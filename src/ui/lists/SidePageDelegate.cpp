/*
 * Paints a day's title row here and leaves item rows to the base delegate; the index's header role
 * makes that choice in both sizeHint and paint, so a row's height and its painting agree. titleOf
 * gathers the title's resting content from the model, and paint then adds the moving arrow's
 * angle.
 */
#include "ui/lists/SidePageDelegate.h"

#include "ui/lists/SidePageModel.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace tarnwick {

SidePageDelegate::SidePageDelegate(
    QString batchText, SidePageModel &model, const TaskItemOptions &taskOptions, QObject *parent)
    : MemoNoteRowDelegate(&model, Options {}, parent)
    , m_batchText(std::move(batchText))
    , m_model(model)
{
    setTaskDelegate(new TaskItemDelegate(model, taskOptions));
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
    if (index.data(SidePageModel::IsHeaderRole).toBool()) {
        return QSize(option.rect.width(), TaskRowPainter::kTitleRowHeight);
    }
    return MemoNoteRowDelegate::sizeHint(option, index);
}

void SidePageDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.data(SidePageModel::IsHeaderRole).toBool()) {
        MemoNoteRowDelegate::paint(p, option, index);
        return;
    }
    TaskGroupTitle shown = titleOf(index);
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget)) {
        m_titleArrows.setViewport(view->viewport());
    }
    // The fade is tracked by the row's key, not its row number, so the turn stays with its day
    // when rows above unfold. A fade of 0.5 gives 45 degrees.
    shown.arrowAngle
        = 90.0 * m_titleArrows.fade(index.data(ProxyDropableReorderableListView::kKeyRole).toString(), shown.expanded);
    // The painter is shared with the rows painted next, so the antialiasing hint must not outlast
    // this one.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    TaskRowPainter::paintGroupTitle(p, option.rect, shown);
    p->restore();
}

} // namespace tarnwick
