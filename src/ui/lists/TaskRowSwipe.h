#pragma once

#include "core/model/TodoWithCategory.h"
#include "ui/lists/TaskItemOptions.h"
#include "ui/lists/TaskRowActions.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>

#include <functional>
#include <optional>

class QListView;
class QEvent;
class QPainter;
class QPainterPath;
class QVariantAnimation;

namespace tarnwick {

class TaskItemDelegate;
class TaskRowAccess;

// The two action panes of the item rows of one list. A horizontal drag slides a row and
// uncovers the pane on the side it leaves: the leading pane when the row moves towards the
// trailing side, the trailing pane when it moves towards the leading side. What the panes hold
// depends on the row's kind:
//   task: leading complete, pin, Trob, give up; trailing move category, importance, date, delete;
//   memo: trailing change type, delete;
//   note: leading pin; trailing move category, delete;
//   any kind in the trash: trailing restore, delete for good.
// Let go past half the pane, the pane stays open; past three quarters of the row the drag acts
// by itself: completion of a task, pinning of a note, or deletion after the confirmation: the row
// slides out of sight, then shrinks away, and only then is the deletion stored. One row
// is shifted at a time; a click on a cell runs its action, and a click elsewhere, Escape or a
// scroll of the list closes the pane. The row is known by its whole record, so any change of the
// item closes it.
class TaskRowSwipe : public QObject
{
    Q_OBJECT
public:
    // The pane by the row edge it opens at.
    enum class Side { leading, trailing };
    enum class Action {
        complete,
        pin,
        trob,
        giveUp,
        moveCategory,
        importance,
        date,
        remove,
        restore,
        forceDelete,
        changeType,
    };
    struct Cell
    {
        Action action;
        QString icon;
        QColor color;
    };

    // The drag length, as a share of the row's width, past which a let-go acts by itself.
    static constexpr double kDismissShare = 0.75;
    // The slide of a row to its pane, back, or out of sight before a deletion.
    static constexpr int kAnimationMs = 300;
    // The shrink of a row out of the list once its deletion is confirmed and it has slid out.
    static constexpr int kShrinkMs = 300;

    TaskRowSwipe(QListView *view, TaskRowAccess &access, TaskItemDelegate &delegate, QWidget *context);
    // A confirmed deletion still waiting for its row's motion is stored now.
    ~TaskRowSwipe() override;

    // The cells of a pane for an item, from the leading edge on; none for a pane the row lacks.
    static QList<Cell> cellsOf(Side side, const TodoWithCategory &item, const TaskItemOptions &options);
    // The width of an item's pane as a share of the row's width; 0 for a pane the row lacks.
    static double paneShare(Side side, const TodoWithCategory &item, const TaskItemOptions &options);

    // An event of the list's viewport; true when the swipe took it (only mouse events).
    bool viewportEvent(QEvent *event);
    // Opens the pane of a row (animated); closes the open one first.
    void open(int row, Side side);
    // Closes the shifted row (animated).
    void close();

    // A pane stands open (not closing).
    bool isOpen() const;
    // The row is springing back or sliding open.
    bool isSliding() const;
    // The row that is shifted; -1 when none.
    int shiftedRow() const;
    // The first row showing `todo`; -1 when none.
    int rowOf(const Todo &todo) const;
    Side side() const { return m_offset >= 0 ? Side::leading : Side::trailing; }
    // The shift of the row, positive towards the trailing side.
    qreal offset() const;
    // The cells of the open row in viewport coordinates, from the leading edge on.
    QList<QRect> cellRects() const;
    const QVariantAnimation *animation() const { return m_animation; }
    const QVariantAnimation *shrinkAnimation() const { return m_shrink; }
    // The share of its height a row showing `todo` keeps: below 1 while it shrinks away after a
    // confirmed deletion or a full drag's completion, none once it has (until the list drops or
    // moves it), 1 for every other row.
    qreal heightShare(const Todo &todo) const;
    // `size` with the height a row showing `todo` keeps (as is without swipe panes).
    static QSize heightShared(const TaskRowSwipe *swipe, const Todo &todo, QSize size);
    // A completion started by a swipe is still running for the task.
    bool isBusy(const QString &todoIndexId) const { return m_busy.contains(todoIndexId); }

    // Paints a shifted row: the pane in the uncovered part of `rect`, then the row through
    // `paintRow` moved by the shift. False (nothing painted) when the row is not shifted.
    bool paintSwiped(QPainter *painter, const QRect &rect, const TodoWithCategory &item, bool isLast,
        const std::function<void()> &paintRow) const;
    // The same for a row drawn as a card of its own shape: the pane fills the uncovered part of
    // the card.
    bool paintSwiped(QPainter *painter, const QPainterPath &card, const TodoWithCategory &item,
        const std::function<void()> &paintRow) const;

private:
    struct Press
    {
        enum Kind { none, track, onCell, swallow } kind = none;
        QPoint start;
        qreal startOffset = 0;
        int cell = -1;
        bool dragging = false;
        // A click on the open row's body closes the pane.
        bool closeOnClick = false;
        Todo task;
    };

    const TodoWithCategory *shiftedItem() const;
    bool press(const QPoint &pos);
    bool move(const QPoint &pos);
    bool release(const QPoint &pos);
    void setOffset(qreal offset);
    void animateTo(qreal target);
    // Slides the row to its pane open at `side`, `share` of the row's width.
    void openPane(Side side, double share);
    bool closing() const;
    void reset();
    void updateRow() const;
    // Let go after a drag: open, close, or act past the dismiss share.
    void settle();
    void dismiss(Side side, const TodoWithCategory &item, int width);
    // The delete confirmation's answer to a full drag.
    void answered(TaskRowActions::Deletion deletion);
    // The row, slid out of sight, shrinks away; its deletion is stored at the end.
    void shrinkAway();
    void runRemoval();
    // A row showing `todo` is the one on its way out.
    bool isLeaving(const Todo &todo) const;
    // Lays the rows out anew while the leaving row changes height.
    void relayoutRows() const;
    // Once the deletion has ended: a row whose record the write left as it was (a refusal, told
    // by the write check) comes back.
    static QCoro::Task<void> keepOrBringBack(QPointer<TaskRowSwipe> self, Todo task);
    void run(Action action, const TodoWithCategory &item);
    // Completion by the pane's cell; false when refused.
    bool complete(const TodoWithCategory &item);
    // Completion by a full drag: the row slides out and shrinks away, then the completion is
    // stored; false when refused.
    bool completeLeaving(const TodoWithCategory &item, int width);
    int cellAt(const QPoint &pos) const;
    static QRectF paneRect(const QRect &row, qreal offset);

    QListView *m_view;
    TaskRowAccess &m_access;
    TaskItemDelegate &m_delegate;
    QWidget *m_context;
    QVariantAnimation *m_animation;
    // The item of the shifted row, as it was when the drag began.
    std::optional<Todo> m_task;
    qreal m_offset = 0;
    qreal m_target = 0;
    // While the row slides to or stands at its open pane: the pane's share of the row's width,
    // signed as the shift, so that a pane standing open follows the row when the list is laid
    // out anew (a window resized, a side panel come or gone); otherwise 0.
    double m_openShare = 0;
    // A full drag waits for the delete confirmation, or confirmed, for the row to slide out.
    bool m_confirming = false;
    // The row whose deletion is confirmed, or whose completion by a full drag waits: its record
    // and the side it slid out to. A completing row is known by its id, since the list shows the
    // completing state on its record before the completion is stored.
    struct Leaving
    {
        Todo task;
        Side side;
        bool completing = false;
    };
    std::optional<Leaving> m_leaving;
    QVariantAnimation *m_shrink;
    // The confirmed deletion, or the completion by a full drag, stored once the row has shrunk
    // away.
    TaskRowActions::Deletion m_removal;
    bool m_completing = false;
    // Set while the swipe goes with its list: what is stored then no longer goes through it.
    bool m_ending = false;
    Press m_press;
    QSet<QString> m_busy;
};

} // namespace tarnwick
