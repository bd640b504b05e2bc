/*
 * Builds the grouped task list and keeps it in step with the shared providers. The model is fed
 * from the task stream, the expanded titles and the settings, and its stateChanged signal decides
 * which stacked page is in front. A change of filter kind rebuilds the headers and the row
 * options, while a change of the open item moves the highlight. Taps on title rows come back from
 * the row input and end in the model or in a batch action. The constructor connects first and then
 * runs the header, filter and page updates once, so the first picture does not wait for a signal.
 */
#include "ui/lists/TaskListWidget.h"

#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/ListState.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskListStream.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/ListFilterHeader.h"
#include "ui/lists/ListStatePages.h"
#include "ui/lists/TaskGroupActions.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarnwick {

// The list view and the model each declare a key role; the build stops if the two numbers drift
// apart.
static_assert(TaskListModel::KeyRole == ProxyDropableReorderableListView::kKeyRole);

namespace {

QWidget *endMarker()
{
    auto *label = ToolkitTheme::label(QStringLiteral("~~~到底啦~~~"), &ThemeData::labelLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.5); });
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 24, 0, 24);
    return label;
}

// The header with its space above, or nullptr when none is shown.
QWidget *filterHeader(bool compact, bool timeChips)
{
    const TaskPageShowWhat kind = globalProviderContainer().read(currentShowWhatProvider).value();
    if (compact) {
        return nullptr;
    }
    QWidget *inner = ListFilterHeader::build(kind, timeChips, nullptr);
    // The builder may answer with no header. Passing the null on keeps an empty box with a top
    // margin from taking space above the rows.
    if (!inner) {
        return nullptr;
    }
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, compact ? 4 : 8, 0, 0);
    layout->addWidget(inner);
    return box;
}

} // namespace

TaskListWidget::TaskListWidget(QWidget *parent)
    : QWidget(parent)
{
    auto &c = globalProviderContainer();
    m_model = new TaskListModel(c.read(taskListStreamProvider), c.read(titleExpandedProvider),
        c.read(todoSettingProvider), c.read(coreDataOperationsProvider), this);
    m_model->showSubTasks(c.read(subTodoListControllerProvider));
    m_stack = new QStackedLayout(this);
    // The order of adding gives the index that page() returns: loading 0, error 1, empty 2 and,
    // further down, the list 3. A page put between them would shift the later numbers.
    m_stack->addWidget(new LoadingWidget(0, 24));
    m_errorPage = new QWidget;
    m_errorPage->setLayout(new QVBoxLayout);
    m_stack->addWidget(m_errorPage);
    m_emptyPage = new QWidget;
    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->addWidget(new EmptyWidget(QStringLiteral("此分类下无待办"), QString(), 0, 100), 1);
    m_stack->addWidget(m_emptyPage);

    m_list = new ProxyDropableReorderableListView(this);
    m_list->setModel(m_model);
    m_delegate = new TaskItemDelegate(*m_model, TaskItemOptions {}, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFooter(endMarker());
    m_list->setOnReorder([this](int from, int to) { m_model->requestReorder(from, to); });
    m_input = new TaskRowInput(m_list->rowsView(), *m_model, *m_delegate, this,
        [this](const QModelIndex &index, const QPoint &pos, bool activated) { titleRowTapped(index, pos, activated); });
    m_input->keepPainterInStep();
    m_stack->addWidget(m_list);

    connect(m_model, &TaskListModel::stateChanged, this, &TaskListWidget::refreshState);
    // A reset makes the view drop its current index, and a row number may stand for another task
    // afterwards. So the key is saved before the reset and looked up again after it; a negative
    // row leaves the view without a current row.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = m_list->rowsView()->currentIndex();
        m_currentKey = current.isValid() ? current.data(TaskListModel::KeyRole).toString() : QString();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const int row = m_model->rowOfKey(m_currentKey);
        if (row >= 0) {
            m_list->rowsView()->setCurrentIndex(m_model->index(row));
        }
    });
    connect(m_model, &TaskListModel::rowMoved, this, [this](int row) {
        if (row >= 0) {
            m_list->rowsView()->setCurrentIndex(m_model->index(row));
        }
    });
    connect(&c.read(currentShowWhatProvider), &NotifierBase::changed, this, [this] {
        rebuildHeaders();
        followKind();
    });
    connect(&c.read(currentTodoIndexIdProvider), &NotifierBase::changed, this, &TaskListWidget::followOpenItem);
    rebuildHeaders();
    followKind();
    refreshState();
}

int TaskListWidget::page() const
{
    return m_stack->currentIndex();
}

void TaskListWidget::refreshState()
{
    showListState(m_stack, m_errorPage, 100, m_model->isLoading(), m_model->errorText(), m_model->isEmptyList());
}

void TaskListWidget::rebuildHeaders()
{
    m_compact = Responsive::isOutsideScreen(this);
    m_list->setHeader(filterHeader(m_compact, true));
    const int side = m_compact ? 8 : 16;
    m_list->setPadding(QMargins(side, 0, side, m_compact ? 8 : 16));
    // A widget has only one parent, so the empty page gets its own header beside the one given to
    // the list. The QPointer turns null on deletion and deleting null does nothing, so the first
    // call needs no special case.
    delete m_emptyHeader;
    m_emptyHeader = filterHeader(m_compact, true);
    if (m_emptyHeader) {
        static_cast<QVBoxLayout *>(m_emptyPage->layout())->insertWidget(0, m_emptyHeader);
    }
}

void TaskListWidget::followKind()
{
    // Under a category filter every row is of that category: no chip, and rows laid out without it.
    const bool show = globalProviderContainer().read(currentShowWhatProvider).value() != TaskPageShowWhat::category;
    if (m_delegate->options().showCategory != show) {
        m_delegate->setShowCategory(show);
        // A repaint alone would keep the old row positions and heights, so the layout is redone
        // before the geometry and the painting follow.
        m_list->rowsView()->doItemsLayout();
        m_list->rowsView()->updateGeometry();
        m_list->rowsView()->viewport()->update();
    }
}

void TaskListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compared with the value stored by the last rebuild, so headers are rebuilt only when the
    // answer flips, not on each resize step.
    if (Responsive::isOutsideScreen(this) != m_compact) {
        rebuildHeaders();
    }
}

void TaskListWidget::followOpenItem()
{
    const QString open = globalProviderContainer().read(currentTodoIndexIdProvider).value();
    if (open.isEmpty()) {
        // With the detail closed the row last shown stays where the keyboard goes on from.
        return;
    }
    QListView *rows = m_list->rowsView();
    const auto shows = [&](int row) {
        const TodoWithCategory *task = row >= 0 ? m_model->taskAt(row) : nullptr;
        return task && task->todo.todoIndexId == open;
    };
    // The current row is tested first: if the task stands in more than one row, the search below
    // would jump to the first. Only the selection is set again, as it may have been cleared.
    const QModelIndex current = rows->currentIndex();
    if (current.isValid() && shows(current.row())) {
        rows->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        return;
    }
    // The first match wins. Without one only the selection is cleared; the current index stays for
    // the keyboard.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (shows(row)) {
            rows->setCurrentIndex(m_model->index(row));
            return;
        }
    }
    // An item this list does not hold (opened from elsewhere, or a parent outside the filter).
    rows->selectionModel()->clearSelection();
}

void TaskListWidget::titleRowTapped(const QModelIndex &index, const QPoint &pos, bool activated)
{
    const QRect rect = m_list->rowsView()->visualRect(index);
    const TaskGroupTitle title = TaskItemDelegate::titleOf(index);
    // visualRect is in viewport coordinates, so `pos` must be too. An activation skips this test
    // and toggles the group wherever `pos` lies.
    if (!activated && TaskRowPainter::groupButtonRect(rect, title).contains(pos)) {
        TaskGroupActions::run(
            this, title.decoration.batch, m_model->deliveredTasks(index.data(TaskListModel::GroupKeyRole).toString()));
    } else if (activated || pos.y() >= rect.bottom() - 39) {
        // The bar is the lowest 40 pixel rows, as QRect::bottom() is the last row inside. With top
        // 0 and height 56, bottom() is 55, so clicks from y 16 to 55 toggle and those above do
        // nothing.
        m_model->toggleExpanded(index.row());
    }
}

} // namespace tarnwick
