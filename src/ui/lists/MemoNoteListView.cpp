#include "ui/lists/MemoNoteListView.h"

#include "core/lists/ListState.h"
#include "core/lists/SubTodoListController.h"
#include "ui/lists/MemoNoteItemActions.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QContextMenuEvent>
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

void MemoNoteListView::showTaskRows(const TaskItemOptions &options)
{
    if (m_taskInput) {
        return;
    }
    auto *tasks = new TaskItemDelegate(*m_model, options);
    m_delegate->setTaskDelegate(tasks);
    if (options.showSub) {
        m_model->showSubTasks(globalProviderContainer().read(subTodoListControllerProvider));
    }
    QListView *rows = rowsView();
    // Title, memo and note rows keep the view's click; task rows are the task input's.
    m_taskInput = new TaskRowInput(rows, *m_model, *tasks, this);
    m_taskInput->keepPainterInStep();
    // Installed after the task input, so asked first: the menu of memo and note rows.
    rows->viewport()->installEventFilter(this);
}

bool MemoNoteListView::eventFilter(QObject *watched, QEvent *event)
{
    QListView *rows = rowsView();
    if (watched == rows->viewport() && event->type() == QEvent::ContextMenu) {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        const int row = rows->indexAt(menu->pos()).row();
        if (m_model->item(row) && !m_model->taskAt(row)) {
            showRowMenu(row, menu->globalPos());
            return true;
        }
    }
    return ProxyDropableReorderableListView::eventFilter(watched, event);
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
    if (m_taskInput && m_model->taskAt(row)) {
        return; // the task input has taken the click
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
