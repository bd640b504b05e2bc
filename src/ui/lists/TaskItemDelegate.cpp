#include "ui/lists/TaskItemDelegate.h"

#include "core/base/ProviderContainer.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskRowAccess.h"
#include "core/shell/PageIndex.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/TaskRowSwipe.h"

#include <QAbstractItemView>
#include <QPainter>

namespace tarnwick {

QString ParentTitleCache::titleOf(const QString &parentIndexId)
{
    if (parentIndexId.isEmpty()) {
        return {};
    }
    const auto it = m_titles.constFind(parentIndexId);
    if (it != m_titles.cend()) {
        return it.value();
    }
    // The empty entry marks the title as asked for, so further calls answer from the cache and
    // queue nothing. It stays when the look-up fails or finds no title, which keeps repeated
    // layouts from repeating the query; clear() allows a new try.
    m_titles.insert(parentIndexId, QString());
    // Checked before the append, so only the first parent of a batch posts the look-up. Three
    // parents asked in one layout give one queued call with three ids, and the exchange leaves the
    // list empty for the next batch.
    if (m_pending.isEmpty()) {
        // Starts once the layout that asks has asked for all its parents.
        QMetaObject::invokeMethod(this, [this] { lookUp(std::exchange(m_pending, {})); }, Qt::QueuedConnection);
    }
    m_pending.append(parentIndexId);
    return {};
}

QCoro::Task<void> ParentTitleCache::lookUp(QStringList parentIndexIds)
{
    // The cache can be destroyed while the query is awaited; members may be touched only after
    // this pointer is checked again.
    QPointer<ParentTitleCache> self(this);
    QList<Todo> parents;
    try {
        parents = co_await globalProviderContainer().read(coreDataOperationsProvider).queryCoreDataWithIndexIds(parentIndexIds);
    } catch (...) {
        // A failed read counts as no answer: the rows simply keep an empty parent title.
        parents.clear();
    }
    if (!self) {
        co_return;
    }
    bool arrived = false;
    for (const Todo &parent : std::as_const(parents)) {
        if (!parent.title.isEmpty()) {
            m_titles.insert(parent.todoIndexId, parent.title);
            arrived = true;
        }
    }
    // With no title found nothing visible has changed, so no layout is asked for.
    if (arrived) {
        Q_EMIT changed();
    }
}

TaskItemDelegate::TaskItemDelegate(TaskRowAccess &access, TaskItemOptions options, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_access(access)
    , m_options(std::move(options))
    , m_settings(TaskRowPainter::ContentSettings::current())
{
    connect(&m_parents, &ParentTitleCache::changed, this, &TaskItemDelegate::rowsChanged);
    connect(&m_assignees, &RowAssignees::changed, this, &TaskItemDelegate::rowsChanged);
}

bool TaskItemDelegate::isTitleRow(const QModelIndex &index)
{
    // An unset role would convert to 0, the number of the title kind, so validity is checked
    // first. Rows of a model without this role count as tasks.
    const QVariant kind = index.data(TaskListModel::KindRole);
    return kind.isValid() && kind.toInt() == static_cast<int>(ListRow::Kind::header);
}

TaskGroupTitle TaskItemDelegate::titleOf(const QModelIndex &index)
{
    TaskGroupTitle t;
    t.title = index.data(TaskListModel::TitleRole).toString();
    t.count = index.data(TaskListModel::CountRole).toInt();
    t.expanded = index.data(TaskListModel::ExpandedRole).toBool();
    t.decoration = TaskGroupDecoration::forKey(index.data(TaskListModel::GroupKeyRole).toString());
    return t;
}

TaskRowPainter::RowState TaskItemDelegate::stateOf(const QModelIndex &index, const QStyleOptionViewItem *option) const
{
    TaskRowPainter::RowState s;
    // The list's forced value wins, then the model's role; a model without the role has only its
    // very last row as last.
    if (m_options.isLast) {
        s.isLast = *m_options.isLast;
    } else {
        const QVariant last = index.data(TaskListModel::LastInGroupRole);
        s.isLast = last.isValid() ? last.toBool() : index.row() == index.model()->rowCount() - 1;
    }
    // Read as the row is drawn: on the list page pinned tasks have a group of their own.
    s.onListPage = globalProviderContainer().read(pageIndexProvider).value() == static_cast<int>(PageIndex::list);
    const TaskRowAccess::SubTaskShape sub = m_access.subTasksAt(index.row());
    s.level = sub.level;
    s.expanded = sub.expanded;
    s.subCount = sub.count;
    s.subCompleted = sub.completed;
    s.subLoading = sub.loading;
    s.subError = sub.error;
    if (m_arrows.isRunning()) {
        if (const TodoWithCategory *t = m_access.taskAt(index.row())) {
            s.arrowProgress = m_arrows.progress(t->todo.todoIndexId);
        }
    }
    // sizeHint passes no option, so a row's height cannot depend on selection or hover.
    if (option) {
        s.selected = option->state & QStyle::State_Selected;
        s.hovered = option->state & QStyle::State_MouseOver;
    }
    if (const TodoWithCategory *t = m_access.taskAt(index.row()); t && t->todo.assignedToUserId > 0) {
        const RowAssignees::Look assignee = m_assignees.lookOf(t->todo);
        s.assigneeName = assignee.name;
        s.assigneeAvatar = assignee.avatar;
    }
    // A sub-task stands under its parent already: no parent line.
    if (m_options.showParent && sub.level == 0) {
        if (const TodoWithCategory *t = m_access.taskAt(index.row())) {
            s.parentTitle = m_parents.titleOf(t->todo.parentIndexId);
        }
    }
    return s;
}

TaskItemOptions TaskItemDelegate::optionsAt(const QModelIndex &index) const
{
    TaskItemOptions options = m_options;
    // The mark is only ever added: a list whose own options set it keeps it on every row.
    if (index.data(TaskListModel::LaterRepeatRole).toBool()) {
        options.isLaterRepeat = true;
    }
    return options;
}

void TaskItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isTitleRow(index)) {
        TaskRowPainter::paintGroupTitle(painter, option.rect, shownTitle(index, option));
        return;
    }
    const TodoWithCategory *task = m_access.taskAt(index.row());
    if (!task) {
        return;
    }
    TaskRowPainter::RowState state = stateOf(index, &option);
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget)) {
        m_pins.setViewport(view->viewport());
    }
    // showsPin reads the state, so the state has to be filled before the pin's opacity is worked
    // out.
    state.pinOpacity = m_pins.fade(task->todo.todoIndexId, TaskRowPainter::showsPin(task->todo, state));
    const double fade = fadeOf(index);
    painter->save();
    // Multiplied rather than set, to respect an opacity the painter already has: 0.5 with a fade
    // of 0.4 gives 0.2.
    painter->setOpacity(painter->opacity() * fade);
    const TaskItemOptions options = optionsAt(index);
    const auto paintRow = [&] { TaskRowPainter::paintTask(painter, option.rect, *task, options, state, m_settings); };
    // paintSwiped gets the plain painting as a callback and returns whether it has dealt with the
    // row; otherwise the row is painted in place here.
    if (!m_swipe || !m_swipe->paintSwiped(painter, option.rect, *task, state.isLast, paintRow)) {
        paintRow();
    }
    painter->restore();
}

TaskGroupTitle TaskItemDelegate::shownTitle(const QModelIndex &index, const QStyleOptionViewItem &option) const
{
    TaskGroupTitle title = titleOf(index);
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget)) {
        m_titleArrows.setViewport(view->viewport());
    }
    // The fade runs between 0 for closed and 1 for open, so half way the arrow stands at 45
    // degrees.
    title.arrowAngle = 90.0 * m_titleArrows.fade(index.data(TaskListModel::GroupKeyRole).toString(), title.expanded);
    return title;
}

void TaskItemDelegate::subTasksToggled(const QModelIndex &index, QWidget *viewport)
{
    const TodoWithCategory *task = m_access.taskAt(index.row());
    if (!task) {
        return;
    }
    m_arrows.setViewport(viewport);
    m_opening.setViewport(viewport);
    m_arrows.start(task->todo.todoIndexId);
    // Reads the state after the toggle, so the call must come once m_access already holds the new
    // one. Closing turns the arrow only.
    if (m_access.subTasksAt(index.row()).expanded) {
        m_opening.start(task->todo.todoIndexId);
    }
}

double TaskItemDelegate::fadeOf(const QModelIndex &index) const
{
    if (!m_opening.isRunning()) {
        return 1.0;
    }
    // The nearest row above on a smaller level is the parent; the walk goes up through the
    // ancestors until one of them has just opened (its sub-tasks fade in as one).
    int need = m_access.subTasksAt(index.row()).level;
    // For levels 0, 1, 2 from top to bottom, the last row starts with need 2, checks the level 1
    // row, lowers need to 1 and then checks the level 0 row. Siblings and deeper rows in between
    // are skipped. A row without a task ends the walk, so it does not reach into another group.
    for (int row = index.row() - 1; row >= 0 && need > 0; --row) {
        const TodoWithCategory *t = m_access.taskAt(row);
        if (!t) {
            break;
        }
        const int level = m_access.subTasksAt(row).level;
        if (level >= need) {
            continue;
        }
        if (m_opening.isAnimating(t->todo.todoIndexId)) {
            return m_opening.progress(t->todo.todoIndexId);
        }
        need = level;
    }
    return 1.0;
}

QSize TaskItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Widths come from m_width, not from the option, so setRowWidth has to be called before a
    // layout.
    if (isTitleRow(index)) {
        return QSize(m_width, TaskRowPainter::kTitleRowHeight);
    }
    const TodoWithCategory *task = m_access.taskAt(index.row());
    if (!task) {
        return QSize(m_width, 0);
    }
    return TaskRowSwipe::heightShared(m_swipe, task->todo,
        QSize(m_width, TaskRowPainter::taskRowHeight(*task, optionsAt(index), stateOf(index), m_settings, m_width)));
}

} // namespace tarnwick
