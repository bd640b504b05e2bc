#pragma once

#include "core/model/TodoWithCategory.h"

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class QListView;
class QWidget;

namespace tarnwick {

class TaskItemDelegate;
class TaskRowAccess;
class TaskRowSwipe;

// The pointer and keyboard input of task rows in a list view: a click on the box completes or
// reopens, a click on the expand arrow (or Right and Left) shows or hides the sub-tasks, a click
// elsewhere opens the task (or calls the list's own tap action), the right
// button and the menu key open the context menu, Return opens and Space completes the current
// row. Title rows are handed to `onTitleRow`, when given; memo and note rows of lists that show
// them to the handlers of `setItemRows`. In a list whose rows slide, a horizontal drag goes to
// the rows' swipe panes first (memo and note rows slide too), and Escape closes an open pane.
class TaskRowInput : public QObject
{
    Q_OBJECT
public:
    using OnTitleRow = std::function<void(const QModelIndex &index, const QPoint &pos, bool activated)>;
    // What memo and note rows do: `activate` on a click or Return (with the clicked row's
    // rectangle on the screen, which the page opens out of; none for Return), `menu` on the
    // right button or the menu key.
    struct ItemRows
    {
        std::function<void(int row, const QRect &origin)> activate;
        std::function<void(int row, const QPoint &globalPos)> menu;
    };

    TaskRowInput(QListView *view, TaskRowAccess &access, TaskItemDelegate &delegate, QWidget *context,
        OnTitleRow onTitleRow = {});

    // Keeps the rows' painter in step with the list: the settings read again and the parent
    // titles looked up again on every new set of rows, a new layout once looked-up titles
    // arrive, a repaint on a change of the list settings or the theme, and the rows laid out
    // for the list's width.
    void keepPainterInStep();

    // What opening a row does instead of opening it in the detail pane by window class (the
    // detail page's own sub-tasks open in the page that shows them).
    void setOnOpen(std::function<void(const TodoWithCategory &task)> onOpen) { m_onOpen = std::move(onOpen); }
    // The same, told the tapped row's rectangle on the screen (none for Return), which a page on
    // a small window opens out of.
    void setOnOpenFrom(std::function<void(const TodoWithCategory &task, const QRect &origin)> onOpen)
    {
        m_onOpenFrom = std::move(onOpen);
    }
    void setItemRows(ItemRows rows) { m_items = std::move(rows); }

    void clickAt(const QPoint &pos);
    void contextMenuAt(const QPoint &pos, const QPoint &globalPos);
    // The swipe panes; none when the rows do not slide.
    TaskRowSwipe *swipe() const { return m_swipe; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleSubTasks(int row);
    // A row showing a memo or a note (not a task, not a title).
    bool isOtherItem(int row) const;
    // `row`, when given, is the tapped row's rectangle in the view, which the page opens out of.
    void open(const TodoWithCategory &task, const QRect &row = {});
    // A row's rectangle in the view on the screen.
    QRect onScreen(const QRect &row) const;

    QListView *m_view;
    TaskRowAccess &m_access;
    TaskItemDelegate &m_delegate;
    QWidget *m_context;
    OnTitleRow m_onTitleRow;
    ItemRows m_items;
    std::function<void(const TodoWithCategory &)> m_onOpen;
    std::function<void(const TodoWithCategory &, const QRect &)> m_onOpenFrom;
    TaskRowSwipe *m_swipe = nullptr;
    bool m_followWidth = false;
};

} // namespace tarnwick
