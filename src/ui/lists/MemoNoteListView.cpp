#include "ui/lists/MemoNoteListView.h"

#include "core/lists/ListState.h"
#include "ui/lists/MemoNoteItemActions.h"

#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QListView>

namespace tarnwick {

MemoNoteListView::MemoNoteListView(MemoNoteRowDelegate::Options options, QWidget *parent)
    : ProxyDropableReorderableListView(parent)
    , m_model(new MemoNoteSectionModel(this))
    , m_delegate(new MemoNoteRowDelegate(m_model, options, this))
{
    m_model->setExpanded(
        [](const QString &key) { return globalProviderContainer().read(titleExpandedProvider).of(key).value(); });
    setModel(m_model);
    setItemDelegate(m_delegate);
    QListView *rows = rowsView();
    rows->setResizeMode(QListView::Adjust);
    rows->setMouseTracking(true);
    rows->viewport()->setAttribute(Qt::WA_Hover);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rows, &QListView::clicked, this, [this](const QModelIndex &index) { activateRow(index.row()); });
    connect(rows, &QWidget::customContextMenuRequested, this, [this, rows](const QPoint &pos) {
        const QModelIndex index = rows->indexAt(pos);
        if (index.isValid()) {
            showRowMenu(index.row(), rows->viewport()->mapToGlobal(pos));
        }
    });
}

QWidget *MemoNoteListView::makeFooter(QWidget *parent)
{
    QLabel *label = ToolkitTheme::label(QStringLiteral("~~~到底啦~~~"), &ThemeData::labelLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onBackground, 0.5); }, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 24, 0, 24);
    return label;
}

void MemoNoteListView::activateRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    if (m_model->isTitle(row)) {
        TitleExpandedNotifier &flag = globalProviderContainer().read(titleExpandedProvider).of(m_model->sectionOf(row).key);
        flag.setValue(!flag.value());
        m_model->refresh();
        return;
    }
    MemoNoteItemActions::open(this, *m_model->item(row));
}

void MemoNoteListView::showRowMenu(int row, const QPoint &globalPos)
{
    if (const TodoWithCategory *item = m_model->item(row)) {
        if (item->todo.type == qint64(CoreDataType::todo)) {
            return; // task rows carry their own menu in the task lists
        }
        MemoNoteItemActions::showMenu(this, globalPos, *item, m_inDeletedPage);
    }
}

} // namespace tarnwick
