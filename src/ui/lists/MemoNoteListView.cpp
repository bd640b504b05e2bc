/*
 * Joins the section model, the row painter and the row input into one list. Input from the rows
 * ends in activateRow or showRowMenu, which look the row up in the model and choose by its kind:
 * title, task, or memo and note. Whether a section is open is kept in titleExpandedProvider, not
 * here; the model reads it through a callback.
 */
#include "ui/lists/MemoNoteListView.h"

#include "core/lists/ListState.h"
#include "core/lists/SubTodoListController.h"
#include "ui/lists/MemoNoteItemActions.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QListView>

namespace tarnwick {

MemoNoteListView::MemoNoteListView(
    MemoNoteRowDelegate::Options options, const TaskItemOptions &taskOptions, QWidget *parent)
    : ProxyDropableReorderableListView(parent)
    , m_model(new MemoNoteSectionModel(this))
    , m_delegate(new MemoNoteRowDelegate(m_model, options, this))
{
    // The model asks for the flag by section key instead of storing it, so whoever changes a flag
    // must also refresh the model, as activateRow does.
    m_model->setExpanded(
        [](const QString &key) { return globalProviderContainer().read(titleExpandedProvider).of(key).value(); });
    setModel(m_model);
    setItemDelegate(m_delegate);
    QListView *rows = rowsView();
    rows->setResizeMode(QListView::Adjust);
    // Without tracking, Qt sends move events only while a button is held, so rows could not react
    // to a pointer passing over them.
    rows->setMouseTracking(true);
    rows->viewport()->setAttribute(Qt::WA_Hover);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    auto *tasks = new TaskItemDelegate(*m_model, taskOptions);
    m_delegate->setTaskDelegate(tasks);
    // Task rows are the task input's; titles, memos and notes come back here.
    m_input = new TaskRowInput(rows, *m_model, *tasks, this,
        [this](const QModelIndex &index, const QPoint &, bool) { activateRow(index.row()); });
    m_input->setItemRows({ .activate = [this](int row, const QRect &origin) { activateRow(row, origin); },
        .menu = [this](int row, const QPoint &globalPos) { showRowMenu(row, globalPos); } });
    m_input->keepPainterInStep();
}

// Has no effect unless the task options ask for sub-tasks. The constructor does not call it, so
// the list's owner has to.
void MemoNoteListView::showSubTasks()
{
    if (m_delegate->taskDelegate()->options().showSub) {
        m_model->showSubTasks(globalProviderContainer().read(subTodoListControllerProvider));
    }
}

QWidget *MemoNoteListView::makeFooter(QWidget *parent)
{
    QLabel *label = ToolkitTheme::label(QStringLiteral("~~~到底啦~~~"), &ThemeData::labelLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onBackground, 0.5); }, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 24, 0, 24);
    return label;
}

// The order of the checks matters: titles and tasks are dealt with first, so the item dereferenced
// at the end belongs to a memo or note. Rows out of range are ignored.
void MemoNoteListView::activateRow(int row, const QRect &origin)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    if (m_model->isTitle(row)) {
        TitleExpandedNotifier &flag = globalProviderContainer().read(titleExpandedProvider).of(m_model->sectionOf(row).key);
        flag.setValue(!flag.value());
        // Changing the flag does not rebuild the rows here; the refresh makes the model read it
        // again.
        m_model->refresh();
        return;
    }
    if (m_model->taskAt(row)) {
        return; // the task input has taken the click
    }
    MemoNoteItemActions::open(this, *m_model->item(row), origin);
}

// A row without an item, for which the model returns null, gets no menu.
void MemoNoteListView::showRowMenu(int row, const QPoint &globalPos)
{
    if (const TodoWithCategory *item = m_model->item(row)) {
        if (item->todo.type == qint64(CoreDataType::todo)) {
            return; // task rows carry their own menu in the task lists
        }
        MemoNoteItemActions::showMenu(
            this, globalPos, *item, m_delegate->taskDelegate()->options().inDeletedPage);
    }
}

} // namespace tarnwick
