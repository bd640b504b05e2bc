/*
 * Slides list rows sideways with the left button to uncover action cells, and carries out the
 * chosen or dismissed action. Mouse events pass from press() through move() to release(), which
 * runs a cell, closes the pane or lets settle() choose between opening, dismissing and springing
 * back. The shifted row is kept as a task value with a signed offset, positive towards the leading
 * side, so its index is looked up afresh each time. A dismissal stores its work in m_removal,
 * slides the row out, shrinks it to no height through m_shrink and then runs that work.
 * m_confirming blocks presses and closing meanwhile, and m_leaving hides the row until the outcome
 * is known.
 */
#include "ui/lists/TaskRowSwipe.h"

#include "core/base/LogUtil.h"
#include "core/lists/TaskRowAccess.h"
#include "core/model/CoreDataType.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/MemoNoteItemActions.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowActions.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnwick {

namespace {

constexpr int kIconSize = 24;

// The role is a pointer to member, so each cell picks its colour from the theme data at the time
// of the call. fromRgba keeps the alpha channel, which the plain QRgb constructor of QColor would
// drop.
QColor extraColor(Argb ExtraColors::*role)
{
    return QColor::fromRgba(ToolkitTheme::data().extraColors.*role);
}

} // namespace

TaskRowSwipe::TaskRowSwipe(QListView *view, TaskRowAccess &access, TaskItemDelegate &delegate, QWidget *context)
    : QObject(view)
    , m_view(view)
    , m_access(access)
    , m_delegate(delegate)
    , m_context(context)
    , m_animation(new QVariantAnimation(this))
    , m_shrink(new QVariantAnimation(this))
{
    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toReal()); });
    // A slide that ends at 0 has closed the row. One that ends elsewhere leads on to the shrink
    // only when the work is stored and the dismissal still holds; while a deletion question is
    // unanswered m_removal is empty, so the row waits outside.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_target == 0) {
            reset();
        } else if (m_removal && m_confirming) {
            shrinkAway();
        }
    });
    m_shrink->setDuration(kShrinkMs);
    m_shrink->setEasingCurve(QEasingCurve::InOutCubic);
    m_shrink->setStartValue(1.0);
    m_shrink->setEndValue(0.0);
    // Row heights are derived from the animation's current value, so each step needs a new layout
    // and not just a repaint.
    connect(m_shrink, &QVariantAnimation::valueChanged, this, [this] { relayoutRows(); });
    connect(m_shrink, &QVariantAnimation::finished, this, &TaskRowSwipe::runRemoval);
    // The rows may scroll in the view itself or in a scroll area around it.
    for (QWidget *w = view; w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            for (QScrollBar *bar : { area->verticalScrollBar(), area->horizontalScrollBar() }) {
                // Scrolling closes an open pane; close() itself ignores this while a dismissal is
                // under way.
                connect(bar, &QScrollBar::valueChanged, this, &TaskRowSwipe::close);
            }
        }
    }
}

TaskRowSwipe::~TaskRowSwipe()
{
    // The user said yes: closing the list mid-motion must not lose the deletion or completion.
    m_ending = true;
    // Exchanging empties m_removal before the call, so the work cannot run twice. A QPointer to
    // this object is still set at this point, because QObject clears it later in its own
    // destructor; m_ending is what tells a stored completion that the list is going.
    if (TaskRowActions::Deletion removal = std::exchange(m_removal, {})) {
        removal({});
    }
}

// The cells are listed from left to right, the order in which they are laid out, hit and painted.
// The deleted page is tested before the type, so a deleted memo or note gets restore and delete
// too.
QList<TaskRowSwipe::Cell> TaskRowSwipe::cellsOf(Side side, const TodoWithCategory &item, const TaskItemOptions &options)
{
    const Todo &t = item.todo;
    const QColor primary = ToolkitTheme::color(ToolkitTheme::scheme().primary);
    const Cell remove { Action::remove, QStringLiteral("delete"), extraColor(&ExtraColors::deleteColor) };
    const Cell move { Action::moveCategory, QStringLiteral("move"), extraColor(&ExtraColors::moveCategory) };
    const Cell pin { Action::pin, t.top == 1 ? QStringLiteral("unpin") : QStringLiteral("pin_on"),
        extraColor(&ExtraColors::pin) };
    if (options.inDeletedPage) {
        if (side == Side::leading) {
            return {};
        }
        return { { Action::restore, QStringLiteral("restore"), primary },
            { Action::forceDelete, QStringLiteral("delete"), extraColor(&ExtraColors::deleteColor) } };
    }
    if (t.type == qint64(CoreDataType::memo)) {
        if (side == Side::leading) {
            return {};
        }
        return { { Action::changeType, QStringLiteral("change_type"), extraColor(&ExtraColors::changeType) },
            remove };
    }
    if (t.type == qint64(CoreDataType::note)) {
        if (side == Side::leading) {
            return { pin };
        }
        return { move, remove };
    }
    if (side == Side::leading) {
        const bool done = t.complete != 0;
        return {
            { Action::complete, done ? QStringLiteral("undo") : QStringLiteral("check"),
                extraColor(done ? &ExtraColors::idle : &ExtraColors::done) },
            pin,
            { Action::trob, item.trob ? QStringLiteral("trob_on") : QStringLiteral("trob_off"), primary },
            { Action::giveUp, t.deprecated == 1 ? QStringLiteral("restore") : QStringLiteral("remove_circle"),
                extraColor(&ExtraColors::abandon) },
        };
    }
    return {
        move,
        { Action::importance, QStringLiteral("flag"), extraColor(&ExtraColors::importance) },
        { Action::date, QStringLiteral("date"), extraColor(&ExtraColors::date) },
        remove,
    };
}

// The result is the open pane's part of the row width. For a row 350 wide, a task's four cells
// take 4/7 = 200 (50 each), the deleted page's two take 100 (50 each), and a note's trailing pair
// takes 0.4 = 140 (70 each). A side without cells gives 0, which callers read as "cannot open".
// Memos and notes are decided first, so they keep 0.4 on the deleted page as well.
double TaskRowSwipe::paneShare(Side side, const TodoWithCategory &item, const TaskItemOptions &options)
{
    if (cellsOf(side, item, options).isEmpty()) {
        return 0.0;
    }
    if (item.todo.type == qint64(CoreDataType::memo) || item.todo.type == qint64(CoreDataType::note)) {
        // Memo and note panes are narrower: a fifth for the single pin, two fifths for two cells.
        return side == Side::leading ? 0.2 : 0.4;
    }
    return options.inDeletedPage ? 2.0 / 7.0 : 4.0 / 7.0;
}

const TodoWithCategory *TaskRowSwipe::shiftedItem() const
{
    const int row = shiftedRow();
    return row >= 0 ? m_access.itemAt(row) : nullptr;
}

int TaskRowSwipe::shiftedRow() const
{
    return m_task ? rowOf(*m_task) : -1;
}

int TaskRowSwipe::rowOf(const Todo &todo) const
{
    if (!m_view->model()) {
        return -1;
    }
    const int rows = m_view->model()->rowCount();
    for (int r = 0; r < rows; ++r) {
        const TodoWithCategory *t = m_access.itemAt(r);
        if (t && t->todo == todo) {
            return r;
        }
    }
    return -1;
}

bool TaskRowSwipe::closing() const
{
    return isSliding() && m_target == 0;
}

bool TaskRowSwipe::isSliding() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

bool TaskRowSwipe::isOpen() const
{
    // The row lookup matters here: if the shifted task has left the list, no pane counts as open
    // and presses elsewhere are not swallowed.
    return m_offset != 0 && !closing() && !m_press.dragging && shiftedRow() >= 0;
}

// At rest in the open position the shift is worked out from the share, so it follows a resized
// view: a share of 4/7 is 200 at width 350 and 240 at width 420. During a slide, a drag or when
// the row is gone, the stored pixels count.
qreal TaskRowSwipe::offset() const
{
    const int row = shiftedRow();
    if (m_openShare == 0 || isSliding() || row < 0) {
        return m_offset;
    }
    return m_openShare * m_view->visualRect(m_view->model()->index(row, 0)).width();
}

QRectF TaskRowSwipe::paneRect(const QRect &row, qreal offset)
{
    if (offset >= 0) {
        return QRectF(row.left(), row.top(), offset, row.height());
    }
    // For a row at left 0 and 350 wide, an offset of -200 gives a pane from 150 to 350. left() +
    // width() is used because QRect::right() lies one pixel short of the edge.
    return QRectF(row.left() + row.width() + offset, row.top(), -offset, row.height());
}

QList<QRect> TaskRowSwipe::cellRects() const
{
    QList<QRect> rects;
    const TodoWithCategory *item = shiftedItem();
    if (!item || m_offset == 0) {
        return rects;
    }
    const QRectF pane = paneRect(m_view->visualRect(m_view->model()->index(shiftedRow(), 0)), offset());
    const auto n = cellsOf(side(), *item, m_delegate.options()).size();
    for (qsizetype i = 0; i < n; ++i) {
        const qreal w = pane.width() / static_cast<qreal>(n);
        // toAlignedRect rounds outwards, so neighbours may share a pixel column: two cells in a
        // pane 101 wide are 50.5 each and both cover column 50. cellAt() then settles for the
        // first.
        rects.append(QRectF(pane.left() + w * static_cast<qreal>(i), pane.top(), w, pane.height()).toAlignedRect());
    }
    return rects;
}

int TaskRowSwipe::cellAt(const QPoint &pos) const
{
    const QList<QRect> rects = cellRects();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(pos)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// True means the event belongs to the swipe. A double click is handled as a press, so the second
// press of a quick pair follows the same rules as the first; moves count only while the left
// button is held.
bool TaskRowSwipe::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto *e = static_cast<QMouseEvent *>(event);
    const QPoint pos = e->position().toPoint();
    if (type == QEvent::MouseMove) {
        return (e->buttons() & Qt::LeftButton) && move(pos);
    }
    if (e->button() != Qt::LeftButton) {
        return false;
    }
    return type == QEvent::MouseButtonRelease ? release(pos) : press(pos);
}

// Decides what the whole gesture is, and move() and release() follow m_press.kind. With a pane
// open every press is taken: on a cell, on the shifted row beside the cells, or elsewhere, which
// just closes the pane. Without one, a press on a task is only noted and returns false, so that it
// can still become an ordinary click.
bool TaskRowSwipe::press(const QPoint &pos)
{
    m_press = {};
    if (m_confirming) {
        m_press.kind = Press::swallow;
        return true;
    }
    const QModelIndex index = m_view->indexAt(pos);
    const TodoWithCategory *task = index.isValid() ? m_access.itemAt(index.row()) : nullptr;
    if (task && isLeaving(task->todo)) {
        // A row on its way out takes no press.
        m_press.kind = Press::swallow;
        return true;
    }
    const int shifted = shiftedRow();
    if (isOpen()) {
        if (task && index.row() == shifted) {
            m_press.cell = cellAt(pos);
            if (m_press.cell >= 0) {
                m_press.kind = Press::onCell;
                return true;
            }
            m_press.kind = Press::track;
            m_press.start = pos;
            m_press.startOffset = offset();
            m_press.closeOnClick = true;
            m_press.task = task->todo;
            return true;
        }
        close();
        m_press.kind = Press::swallow;
        return true;
    }
    if (!task) {
        return false;
    }
    m_press.kind = Press::track;
    m_press.start = pos;
    m_press.task = task->todo;
    if (index.row() == shifted) {
        // Caught while springing back: the drag goes on from where the row is.
        m_animation->stop();
        m_openShare = 0;
        m_press.startOffset = m_offset;
    }
    return false;
}

// Nothing moves until the pointer has passed the drag threshold. With a threshold of 10, a move of
// (9, 8) stays undecided, (12, 12) counts as vertical because ties go that way, and (14, 9) starts
// a swipe.
bool TaskRowSwipe::move(const QPoint &pos)
{
    if (m_press.kind != Press::track) {
        return m_press.kind != Press::none;
    }
    const QPoint d = pos - m_press.start;
    if (!m_press.dragging) {
        const int threshold = QApplication::startDragDistance();
        if (std::abs(d.y()) > threshold && std::abs(d.y()) >= std::abs(d.x())) {
            // A vertical gesture is not a swipe.
            const bool taken = m_press.closeOnClick;
            // A press that was already taken has to stay taken to its release; one that was let
            // through is given up, and later moves return false.
            m_press.kind = taken ? Press::swallow : Press::none;
            return taken;
        }
        if (std::abs(d.x()) <= threshold) {
            return m_press.closeOnClick;
        }
        m_press.dragging = true;
        m_animation->stop();
        m_offset = m_press.startOffset;
        m_openShare = 0;
        if (m_task != m_press.task) {
            // The row shifted before is repainted while m_task still names it; after the next line
            // updateRow() could no longer find it.
            updateRow();
            m_task = m_press.task;
            m_offset = m_press.startOffset;
        }
    }
    const QModelIndex index = m_view->model()->index(shiftedRow(), 0);
    const int width = m_view->visualRect(index).width();
    const TodoWithCategory *item = shiftedItem();
    const qreal most = item && paneShare(Side::leading, *item, m_delegate.options()) > 0 ? width : 0;
    // The drag adds to the offset held at the press: a pane open at -200 and dragged 50 to the
    // right stands at -150. A row without leading cells stops at 0, and no row goes further than
    // its own width.
    setOffset(std::clamp(m_press.startOffset + d.x(), -static_cast<qreal>(width), most));
    return true;
}

bool TaskRowSwipe::release(const QPoint &pos)
{
    const Press p = m_press;
    // Cleared before anything is called, since isOpen() reads m_press.dragging and the actions
    // below must not see a gesture that is over.
    m_press = {};
    switch (p.kind) {
    case Press::none:
        return false;
    case Press::swallow:
        return true;
    case Press::onCell:
        // A cell runs only when the button is released over the cell it was pressed on. The cells
        // are built again here, and the size check covers a list that changed between press and
        // release.
        if (cellAt(pos) == p.cell) {
            const TodoWithCategory *item = shiftedItem();
            const QList<Cell> cells = item ? cellsOf(side(), *item, m_delegate.options()) : QList<Cell> {};
            if (p.cell < cells.size()) {
                // A copy, because `item` points into the list's data and the action may change the
                // list.
                const TodoWithCategory chosen = *item;
                close();
                run(cells.at(p.cell).action, chosen);
                return true;
            }
        }
        close();
        return true;
    case Press::track:
        if (p.dragging) {
            settle();
            return true;
        }
        if (p.closeOnClick) {
            close();
            return true;
        }
        return false;
    }
    return false;
}

void TaskRowSwipe::setOffset(qreal offset)
{
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    updateRow();
}

// Starts from where the row is drawn now. offset() must be read before m_openShare is cleared, or
// a row resized while open would jump back to its old pixel position.
void TaskRowSwipe::animateTo(qreal target)
{
    const qreal from = offset();
    m_animation->stop();
    m_openShare = 0;
    m_offset = from;
    m_target = target;
    if (m_offset == target) {
        if (target == 0) {
            reset();
        }
        return;
    }
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(target);
    m_animation->start();
}

void TaskRowSwipe::reset()
{
    m_animation->stop();
    // The row is found through m_task, so this comes before m_task is cleared. update() only
    // schedules the painting, which then sees the zero offset.
    updateRow();
    m_task.reset();
    m_offset = 0;
    m_target = 0;
    m_openShare = 0;
}

void TaskRowSwipe::updateRow() const
{
    const int row = shiftedRow();
    if (row >= 0) {
        m_view->viewport()->update(m_view->visualRect(m_view->model()->index(row, 0)));
    }
}

void TaskRowSwipe::open(int row, Side side)
{
    const TodoWithCategory *task = m_access.itemAt(row);
    const double share = task ? paneShare(side, *task, m_delegate.options()) : 0.0;
    if (!task || share == 0) {
        return;
    }
    // One row at a time is shifted: another one is put back before this task takes its place.
    if (m_task != task->todo) {
        reset();
        m_task = task->todo;
    }
    openPane(side, share);
}

// Needs m_task to be set to a task in the list, as the width comes from its row.
void TaskRowSwipe::openPane(Side side, double share)
{
    const qreal width = m_view->visualRect(m_view->model()->index(shiftedRow(), 0)).width() * share;
    animateTo(side == Side::leading ? width : -width);
    // Set after animateTo(), which clears it. While the slide runs offset() ignores the share, and
    // at rest the share takes over from the pixels.
    m_openShare = side == Side::leading ? share : -share;
}

void TaskRowSwipe::close()
{
    if (m_task && !m_confirming) {
        animateTo(0);
    }
}

// Dismissal is tested first, then half the pane. A task row 350 wide has a pane of 200, so a drag
// of 100 or more that falls short of dismissal opens it, and a shorter one springs back.
void TaskRowSwipe::settle()
{
    const int row = shiftedRow();
    const TodoWithCategory *item = row >= 0 ? m_access.itemAt(row) : nullptr;
    if (!item) {
        reset();
        return;
    }
    const int width = m_view->visualRect(m_view->model()->index(row, 0)).width();
    const Side s = side();
    const qreal dragged = std::abs(m_offset);
    if (dragged >= kDismissShare * width) {
        dismiss(s, *item, width);
        return;
    }
    const double share = paneShare(s, *item, m_delegate.options());
    if (share > 0 && dragged >= share * width / 2) {
        openPane(s, share);
    } else {
        animateTo(0);
    }
}

// Towards the leading side a note is pinned and any other item completed, if it may be. Towards
// the trailing side the row slides out while the deletion question is asked, so the answer may
// come before or after the slide ends.
void TaskRowSwipe::dismiss(Side side, const TodoWithCategory &item, int width)
{
    if (side == Side::leading && item.todo.type == qint64(CoreDataType::note)) {
        // A note pins or unpins without asking: the row slides out and shrinks away, then the pin
        // is written and the list shows the note where it now belongs (back here if refused).
        m_removal = [item](std::function<void()> ended) { TaskRowActions::pin(item, std::move(ended)); };
        m_confirming = true;
        animateTo(width);
        return;
    }
    if (side == Side::leading) {
        if (!completeLeaving(item, width)) {
            animateTo(0);
        }
        return;
    }
    animateTo(-width);
    // Set before the question goes out, so that an answer given within the call finds it set and
    // can clear it.
    m_confirming = true;
    QPointer<TaskRowSwipe> self(this);
    // The answer may outlive the list. A confirmed deletion is then still carried out, only
    // without a row to shrink.
    auto onAnswer = [self](TaskRowActions::Deletion deletion) {
        if (self) {
            self->answered(std::move(deletion));
        } else if (deletion) {
            deletion({});
        }
    };
    if (m_delegate.options().inDeletedPage) {
        TaskRowActions::forceDelete(m_context, item, onAnswer);
    } else {
        TaskRowActions::remove(m_context, item, onAnswer);
    }
}

// An empty function means no: the block is lifted and the row slides back. Otherwise the work is
// stored, and whichever ends last, the slide or the question, starts the shrink.
void TaskRowSwipe::answered(TaskRowActions::Deletion deletion)
{
    if (!deletion) {
        m_confirming = false;
        animateTo(0);
        return;
    }
    m_removal = std::move(deletion);
    // Still sliding out (a quick yes): the shrink follows the slide.
    if (!isSliding()) {
        shrinkAway();
    }
}

void TaskRowSwipe::shrinkAway()
{
    m_confirming = false;
    if (!m_task || shiftedRow() < 0) {
        // The row is gone already (the list changed meanwhile): nothing to shrink.
        m_leaving.reset();
        reset();
        runRemoval();
        return;
    }
    // Copied before reset() clears m_task. From here the row is known by m_leaving instead of the
    // offset, and the paint code fills it with the pane of the same side.
    const Leaving leaving { *m_task, side(), std::exchange(m_completing, false) };
    reset();
    m_leaving = leaving;
    m_shrink->start();
}

void TaskRowSwipe::runRemoval()
{
    TaskRowActions::Deletion removal = std::exchange(m_removal, {});
    if (!removal) {
        return;
    }
    QPointer<TaskRowSwipe> self(this);
    // Copied now, since m_leaving may be empty or hold another row by the time the work reports
    // back.
    const std::optional<Todo> task = m_leaving ? std::optional<Todo>(m_leaving->task) : std::nullopt;
    removal([self, task] {
        if (self && task) {
            keepOrBringBack(self, *task);
        }
    });
}

// Decides whether a collapsed row has to be shown again, by comparing the stored record with the
// one that was swiped. The pointer and the task are passed by value because the coroutine may
// resume after the list or m_leaving has changed.
QCoro::Task<void> TaskRowSwipe::keepOrBringBack(QPointer<TaskRowSwipe> self, Todo task)
{
    std::optional<Todo> now;
    try {
        now = co_await coreDataOperations().queryCoreDataWithIndexId(task.todoIndexId);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("swipe deletion check failed: ") + QString::fromUtf8(e.what()));
    }
    // After the wait the object may be gone or another row may be leaving; the result then
    // concerns nobody.
    if (!self || !self->m_leaving || self->m_leaving->task != task) {
        co_return;
    }
    // A stored deletion changes the record (state, delete time, version) or removes it; the list
    // then drops the row, which has no height left.
    const bool unchanged = now && now->syncState == task.syncState && now->deleteTime == task.deleteTime
        && now->version == task.version;
    // An empty result, from a missing record or a failed query, does not count as unchanged, so
    // the row stays collapsed.
    if (unchanged) {
        self->m_leaving.reset();
        self->relayoutRows();
    }
}

bool TaskRowSwipe::isLeaving(const Todo &todo) const
{
    if (!m_leaving) {
        return false;
    }
    // A completion matches by id, so the row stays hidden even when the task's fields change,
    // until the end of the completion clears m_leaving. Other departures match the whole value, so
    // a row whose task compares unequal has its full height.
    return m_leaving->completing ? todo.todoIndexId == m_leaving->task.todoIndexId : todo == m_leaving->task;
}

qreal TaskRowSwipe::heightShare(const Todo &todo) const
{
    if (!isLeaving(todo)) {
        return 1.0;
    }
    // Shrinking, the animation's value; shrunk, its end value.
    return m_shrink->currentValue().toReal();
}

// Static with a nullable `swipe`, so size code can call it for lists without swiping and get the
// size unchanged. A row of 60 at a share of 0.25 comes out as 15.
QSize TaskRowSwipe::heightShared(const TaskRowSwipe *swipe, const Todo &todo, QSize size)
{
    if (swipe) {
        size.setHeight(qRound(size.height() * swipe->heightShare(todo)));
    }
    return size;
}

void TaskRowSwipe::relayoutRows() const
{
    m_view->doItemsLayout();
    // The list may stand inside an outer scroll area, so its parent layout has to learn of the new
    // height as well.
    m_view->updateGeometry();
    m_view->viewport()->update();
}

bool TaskRowSwipe::complete(const TodoWithCategory &item)
{
    const QString id = item.todo.todoIndexId;
    // An id stays in m_busy until its completion reports back, so a second tap meanwhile is
    // refused.
    if (m_busy.contains(id)) {
        return false;
    }
    // Entered before the call, so a callback that comes within the call finds the id to remove.
    m_busy.insert(id);
    // The row's own options: a later occurrence of a repeating task refuses, as its box does.
    const int row = rowOf(item.todo);
    const TaskItemOptions options
        = row >= 0 ? m_delegate.optionsAt(m_view->model()->index(row, 0)) : m_delegate.options();
    QPointer<TaskRowSwipe> self(this);
    const bool started = TaskRowActions::completeFromSwipe(m_access, item, options, [self, id] {
        if (self) {
            self->m_busy.remove(id);
        }
    });
    if (!started) {
        m_busy.remove(id);
    }
    return started;
}

// Checks everything that could refuse before the row moves; false leaves the spring back to the
// caller. The completion itself is only stored here and runs after the shrink.
bool TaskRowSwipe::completeLeaving(const TodoWithCategory &item, int width)
{
    const QString id = item.todo.todoIndexId;
    const int row = rowOf(item.todo);
    const TaskItemOptions options
        = row >= 0 ? m_delegate.optionsAt(m_view->model()->index(row, 0)) : m_delegate.options();
    if (m_busy.contains(id) || !TaskRowActions::mayCompleteFromSwipe(item, options)) {
        return false;
    }
    m_busy.insert(id);
    QPointer<TaskRowSwipe> self(this);
    // Stored (the list shows the task where it now belongs) or refused: the row shows again.
    const auto ended = [self, id] {
        if (!self) {
            return;
        }
        self->m_busy.remove(id);
        // The row is brought back only if it is still this completion's row that is leaving; a
        // later departure is left alone.
        if (self->m_leaving && self->m_leaving->completing && self->m_leaving->task.todoIndexId == id) {
            self->m_leaving.reset();
            self->relayoutRows();
        }
    };
    // The callback handed in by runRemoval() is ignored: `ended` brings the row back in both
    // outcomes, so the record is not compared as it is for deletions and pins.
    m_removal = [self, item, options, ended](std::function<void()>) {
        if (!self || self->m_ending) {
            // The list is going: the completion is stored without it.
            TaskRowActions::completeWithoutList(item);
            return;
        }
        // When the start is refused `ended` is called here, or the id would stay busy and the row
        // collapsed.
        if (!TaskRowActions::completeFromSwipe(self->m_access, item, options, ended)) {
            ended();
        }
    };
    m_completing = true;
    m_confirming = true;
    animateTo(width);
    return true;
}

void TaskRowSwipe::run(Action action, const TodoWithCategory &item)
{
    switch (action) {
    case Action::complete:
        // Goes through complete() rather than straight to the action, so that m_busy guards it.
        complete(item);
        break;
    case Action::pin:
        TaskRowActions::pin(item);
        break;
    case Action::trob:
        TaskRowActions::trob(m_context, item);
        break;
    case Action::giveUp:
        TaskRowActions::giveUp(m_context, item);
        break;
    case Action::moveCategory:
        TaskRowActions::moveCategory(m_context, item);
        break;
    case Action::importance:
        TaskRowActions::importance(m_context, item, QStringLiteral("重要程度"));
        break;
    case Action::date:
        TaskRowActions::date(m_context, item);
        break;
    case Action::remove:
        TaskRowActions::remove(m_context, item);
        break;
    case Action::restore:
        TaskRowActions::restore(item);
        break;
    case Action::forceDelete:
        TaskRowActions::forceDelete(m_context, item);
        break;
    case Action::changeType:
        MemoNoteItemActions::changeMemoType(m_context, item);
        break;
    }
}

// Builds the clip shape for rows in a plain list and hands over to the overload that takes a path.
bool TaskRowSwipe::paintSwiped(QPainter *painter, const QRect &rect, const TodoWithCategory &item, bool isLast,
    const std::function<void()> &paintRow) const
{
    QPainterPath shape;
    if (isLast) {
        // The pane keeps the rounded bottom of a group's last row.
        shape.addRoundedRect(rect, 16, 16);
        // Squares the upper corners again: on a last row 80 high the top 40 are a plain rectangle,
        // and only the bottom corners keep their radius of 16. The winding fill keeps the overlap
        // of both shapes filled, where the odd-even rule would cut it out.
        shape.addRect(QRect(rect.left(), rect.top(), rect.width(), rect.height() / 2));
        shape.setFillRule(Qt::WindingFill);
        shape = shape.simplified();
    } else {
        shape.addRect(rect);
    }
    return paintSwiped(painter, shape, item, paintRow);
}

// Returns false without painting when the row is neither shifted nor leaving, and the caller then
// paints it as usual. Otherwise the pane is drawn first and the row after it, through `paintRow`,
// which draws at the unshifted position.
bool TaskRowSwipe::paintSwiped(QPainter *painter, const QPainterPath &card, const TodoWithCategory &item,
    const std::function<void()> &paintRow) const
{
    // A row on its way out has slid out of sight: its pane fills it as it shrinks.
    const bool leaving = isLeaving(item.todo);
    if (!leaving && (m_offset == 0 || !m_task || item.todo != *m_task)) {
        return false;
    }
    const QRect bounds = card.boundingRect().toAlignedRect();
    const Side paneSide = leaving ? m_leaving->side : side();
    const QList<Cell> cells = cellsOf(paneSide, item, m_delegate.options());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(card, Qt::IntersectClip);
    const qreal out = paneSide == Side::leading ? bounds.width() : -bounds.width();
    // A leaving row uses its full width as the shift, so the pane covers the whole card.
    const qreal shift = leaving ? out : offset();
    const QRectF pane = paneRect(bounds, shift);
    const QColor iconColor = ToolkitTheme::color(ToolkitTheme::scheme().surface);
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const qreal w = cells.isEmpty() ? 0 : pane.width() / static_cast<qreal>(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QRectF cell(pane.left() + w * static_cast<qreal>(i), pane.top(), w, pane.height());
        painter->fillRect(cell, cells.at(i).color);
        const QRectF icon(cell.center().x() - kIconSize / 2.0, cell.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
        painter->save();
        // Keeps an icon inside its cell while the pane is narrow: at a shift of 40 four cells are
        // 10 wide each, and the icon of 24 would spill over its neighbours.
        painter->setClipRect(cell, Qt::IntersectClip);
        painter->drawPixmap(icon.toRect(), IconUtil::pixmap(cells.at(i).icon, iconColor, kIconSize, dpr));
        painter->restore();
    }
    if (!leaving) {
        // The clip was set before this shift and stays on the card, so the part of the row pushed
        // beyond the edge is cut off.
        painter->translate(shift, 0);
        paintRow();
    }
    painter->restore();
    return true;
}

} // namespace tarnwick
