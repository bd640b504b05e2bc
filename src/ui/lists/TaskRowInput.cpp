/*
 * Translates raw mouse, menu, resize and key events of a list view into actions on its task rows.
 * Events enter through one filter installed on two objects: the viewport's events lead to clicks,
 * menus and width changes, the view's key presses to actions on the current row. Both paths look
 * the row up in the shared row access by its number and end in the same helpers for opening,
 * completing and toggling. Following the model, settings, theme and width starts only once
 * keepPainterInStep has been called.
 */
#include "ui/lists/TaskRowInput.h"

#include "core/base/ProviderContainer.h"
#include "core/lists/TaskRowAccess.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/me/GlobalSetting.h"
#include "ui/lists/OpenDetailPageWrapper.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowActions.h"
#include "ui/lists/TaskRowSwipe.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>

namespace tarnwick {

TaskRowInput::TaskRowInput(
    QListView *view, TaskRowAccess &access, TaskItemDelegate &delegate, QWidget *context, OnTitleRow onTitleRow)
    : QObject(view)
    , m_view(view)
    , m_access(access)
    , m_delegate(delegate)
    , m_context(context)
    , m_onTitleRow(std::move(onTitleRow))
{
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    view->setMouseTracking(true);
    // Decided once, here: with rows that do not slide m_swipe stays null, so later uses test it
    // first.
    if (delegate.options().slidable) {
        m_swipe = new TaskRowSwipe(view, access, delegate, context);
        delegate.setSwipe(m_swipe);
    }
}

// The view must already have its model, since the reset signal is connected to the model it has
// now. Call it once: a second call would double the connections.
void TaskRowInput::keepPainterInStep()
{
    m_followWidth = true;
    TaskItemDelegate *delegate = &m_delegate;
    QListView *view = m_view;
    // Runs before the reset, so the new rows are not measured with old settings or titles.
    connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, this, [delegate] {
        delegate->refreshSettings();
        delegate->parentTitles().clear();
    });
    connect(delegate, &TaskItemDelegate::rowsChanged, this, [view] {
        view->doItemsLayout();
        view->updateGeometry();
        view->viewport()->update();
    });
    connect(&globalProviderContainer().read(todoSettingProvider), &NotifierBase::changed, this,
        [view] { view->viewport()->update(); });
    // The row layout (description shown, line counts) follows the global settings at once.
    connect(&globalProviderContainer().read(globalSettingProvider), &NotifierBase::changed, this,
        [delegate, view] {
            // Settings come first because the layout after them measures rows by them.
            delegate->refreshSettings();
            view->doItemsLayout();
            view->viewport()->update();
        });
    ToolkitTheme::follow(this, [view] { view->viewport()->update(); });
}

// Takes `pos` in viewport coordinates and settles on the first match: title, memo or note,
// sub-task placeholder, arrow, box, then the rest of the row.
void TaskRowInput::clickAt(const QPoint &pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid()) {
        return;
    }
    if (TaskItemDelegate::isTitleRow(index)) {
        if (m_onTitleRow) {
            m_onTitleRow(index, pos, false);
        }
        return;
    }
    const TodoWithCategory *task = m_access.taskAt(index.row());
    if (!task) {
        if (isOtherItem(index.row()) && m_items.activate) {
            m_items.activate(index.row(), onScreen(m_view->visualRect(index)));
        }
        return;
    }
    if (const TaskRowAccess::SubTaskShape shape = m_access.subTasksAt(index.row()); shape.loading || !shape.error.isEmpty()) {
        // An empty box or the failure's text stands where the task was: nothing to press.
        return;
    }
    const QRect rect = m_view->visualRect(index);
    // The rectangle is empty for a row without an arrow, so the test fails and the press goes on.
    // In a 400 wide, normal-sized row at x 0 the arrow takes x 360 to 399 and the box, at level 0,
    // x 4 to 43.
    if (TaskRowPainter::expandRect(rect, *task, m_delegate.options(), m_delegate.stateOf(index)).contains(pos)) {
        toggleSubTasks(index.row());
        return;
    }
    if (TaskRowPainter::boxRect(rect, m_delegate.options(), m_delegate.stateOf(index)).contains(pos)) {
        if (!m_delegate.options().inDeletedPage) {
            TaskRowActions::completeFromBox(m_context, m_access, *task, m_delegate.optionsAt(index));
        }
        // A press on the box ends here even in the deleted page, where it neither completes nor
        // opens the task.
        return;
    }
    open(*task, rect);
}

void TaskRowInput::open(const TodoWithCategory &task, const QRect &row)
{
    // The handler that takes a rectangle wins when both are set. An invalid row is passed on as an
    // empty rectangle, because mapping it would give it a position on the screen.
    if (m_onOpenFrom) {
        m_onOpenFrom(task, row.isValid() ? onScreen(row) : QRect());
    } else if (m_onOpen) {
        m_onOpen(task);
    } else {
        OpenDetailPageWrapper::openItem(m_context, task, CoreDataType::todo, row.isValid() ? onScreen(row) : QRect());
    }
}

QRect TaskRowInput::onScreen(const QRect &row) const
{
    return QRect(m_view->viewport()->mapToGlobal(row.topLeft()), row.size());
}

void TaskRowInput::toggleSubTasks(int row)
{
    // The toggle may leave the state as it was, so the delegate is told only after a real change.
    const bool before = m_access.subTasksAt(row).expanded;
    m_access.toggleSubTasks(row);
    // The task's row stays where it was: only rows below it come or go.
    if (m_access.subTasksAt(row).expanded != before) {
        m_delegate.subTasksToggled(m_view->model()->index(row, 0), m_view->viewport());
    }
}

bool TaskRowInput::isOtherItem(int row) const
{
    // Title rows have no task either; the item lookup tells the two apart.
    return !m_access.taskAt(row) && m_access.itemAt(row);
}

void TaskRowInput::contextMenuAt(const QPoint &pos, const QPoint &globalPos)
{
    const QModelIndex index = m_view->indexAt(pos);
    if (const TodoWithCategory *task = index.isValid() ? m_access.taskAt(index.row()) : nullptr) {
        TaskRowActions::showContextMenu(m_context, globalPos, *task, m_delegate.options());
    } else if (index.isValid() && isOtherItem(index.row()) && m_items.menu) {
        m_items.menu(index.row(), globalPos);
    }
}

bool TaskRowInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport()) {
        // A width of 0 is skipped, as no text could be wrapped in it. The new width is set before
        // the layout, since row heights depend on it.
        if (m_followWidth && event->type() == QEvent::Resize && m_view->viewport()->width() > 0) {
            m_delegate.setRowWidth(m_view->viewport()->width());
            m_view->doItemsLayout();
            return false;
        }
        // Asked before the click handling, so a release that the swipe takes does not also open
        // the row.
        if (m_swipe && m_swipe->viewportEvent(event)) {
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                clickAt(e->position().toPoint());
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto *e = static_cast<QContextMenuEvent *>(event);
            contextMenuAt(e->pos(), e->globalPos());
            // Consumed even when the spot has no menu, such as a title or the space below the
            // rows.
            return true;
        }
        return false;
    }
    if (watched != m_view || event->type() != QEvent::KeyPress) {
        return false;
    }
    auto *e = static_cast<QKeyEvent *>(event);
    // Stands before the current row check, so Escape closes a pane even when no row is current.
    if (e->key() == Qt::Key_Escape && m_swipe && m_swipe->isOpen()) {
        m_swipe->close();
        return true;
    }
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid()) {
        return false;
    }
    const TodoWithCategory *task = m_access.taskAt(current.row());
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (task) {
            open(*task);
        } else if (isOtherItem(current.row())) {
            if (m_items.activate) {
                m_items.activate(current.row(), {});
            }
        } else if (m_onTitleRow) {
            m_onTitleRow(current, {}, true);
        }
        return true;
    }
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Space && task) {
        if (!m_delegate.options().inDeletedPage) {
            TaskRowActions::completeFromBox(m_context, m_access, *task, m_delegate.optionsAt(current));
        }
        return true;
    }
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Right || e->key() == Qt::Key_Left) && task) {
        // Right opens the sub-tasks of the current row, Left closes them.
        if (m_delegate.options().showSub && task->hasLiveSubTodos
            && m_access.subTasksAt(current.row()).expanded != (e->key() == Qt::Key_Right)) {
            // Reached only when the row is not yet as the key asks: Right on a closed row compares
            // false with true and toggles, Right on an open one finds both true and does nothing.
            toggleSubTasks(current.row());
        }
        // Consumed without a toggle too, so the view does not act on the arrow key itself.
        return true;
    }
    if (e->key() == Qt::Key_Menu && (task || isOtherItem(current.row()))) {
        const QRect r = m_view->visualRect(current);
        // The row's centre stands in for the pointer, and contextMenuAt finds the row again from
        // it.
        contextMenuAt(r.center(), m_view->viewport()->mapToGlobal(r.center()));
        return true;
    }
    return false;
}

} // namespace tarnwick
