/*
 * Presents the stream's groups as flat rows for a list view and lays two temporary states over
 * them: the order of a move not yet seen in the stream, and completions still under way. Changes
 * of the stream or the setting go through rebuild(), which derives groups and rows anew inside one
 * model reset; a change of expansion or sub-tasks only needs resetRows(). A move passes from
 * requestReorder() through reorderOwnRows() to runReorder(), one at a time, and later ones wait in
 * m_deferred. Positions in m_rows include sub-tasks, those of the reorder rules do not, and
 * ownerOf() translates between them.
 */
#include "core/lists/TaskListModel.h"

#include "core/base/LogUtil.h"
#include "core/lists/ListState.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/ToastUtil.h"

#include <QPointer>

namespace tarnwick {

namespace {
// An accepted move whose order the stream has not shown after this many deliveries is taken as
// stored differently (ties, a concurrent change): the stream's order is shown from then on.
constexpr int kStaleDeliveryLimit = 2;
} // namespace

TaskListModel::TaskListModel(StreamState<QList<TodoListGroup>> &stream, TitleExpandedFamily &expanded,
    TodoSettingNotifier &setting, CoreDataOperations &operations, QObject *parent)
    : QAbstractListModel(parent)
    , m_stream(stream)
    , m_expanded(expanded)
    , m_setting(setting)
    , m_operations(operations)
{
    connect(&m_stream, &StreamStateBase::changed, this, [this] {
        // Deliveries during a running call are not counted, since the new order may not be stored
        // yet. The count has to rise before rebuild(), which compares it with the limit.
        if (m_stream.value() && !m_optimistic.isEmpty() && !m_reordering) {
            ++m_staleDeliveries;
        }
        rebuild();
        Q_EMIT stateChanged();
    });
    connect(&m_setting, &NotifierBase::changed, this, [this] {
        // Outside manual sorting neither the pending order nor the waiting positions refer to the
        // rows shown, so both are dropped.
        if (!manualOrder()) {
            m_optimistic.clear();
            m_deferred.clear();
        }
        rebuild();
    });
    rebuild();
}

TaskListModel::~TaskListModel() = default;

void TaskListModel::showSubTasks(SubTodoListControllers &controllers)
{
    m_subs = std::make_unique<SubTaskRows>(controllers, m_operations);
    // Sub-task changes leave m_groups alone, so rebuilding the rows is enough.
    connect(m_subs.get(), &SubTaskRows::changed, this, &TaskListModel::resetRows);
    resetRows();
}

bool TaskListModel::manualOrder() const
{
    return todoListSortModeFromValue(m_setting.value().orderType) == TodoListSortMode::manual;
}

void TaskListModel::rebuild()
{
    // Before the first value arrives the model simply has no groups.
    QList<TodoListGroup> groups = m_stream.value().value_or(QList<TodoListGroup> {});
    // Drop the optimistic order once the stored order shows it (or has long had the chance).
    for (const TodoListGroup &g : groups) {
        if (g.key != TaskListReorder::kManualKey || m_optimistic.isEmpty()) {
            continue;
        }
        const QStringList stored = TaskListReorder::idsOf(g.todos);
        // The move counts as stored once applying the pending order changes nothing. With B, A, C
        // pending, a delivery of A, B, C keeps it and one of B, A, C clears it. After the second
        // counted delivery that still differs, it is given up.
        if (TaskListReorder::applyOptimisticOrderIds(m_optimistic, stored) == stored
            || (!m_reordering && m_staleDeliveries >= kStaleDeliveryLimit)) {
            m_optimistic.clear();
            m_staleDeliveries = 0;
        }
        break;
    }
    const bool manual = manualOrder();
    for (TodoListGroup &g : groups) {
        if (manual && g.key == TaskListReorder::kManualKey) {
            g.todos = TaskListReorder::applyOptimisticOrderToTodoList(m_optimistic, g.todos);
        }
        // Delivered tasks can still carry the old state while a completion runs, so the overrides
        // are laid over every new set of groups.
        m_completing.apply(g.todos);
    }
    beginResetModel();
    // Rows hold indexes into m_groups, so both have to be replaced within the same reset.
    m_groups = std::move(groups);
    rebuildRows();
    endResetModel();
    if (m_optimistic.isEmpty() && !m_reordering) {
        // Queued because a replayed move calls rebuild() itself and must not start inside this
        // one. replayDeferred() checks the conditions again when it runs.
        QMetaObject::invokeMethod(this, &TaskListModel::replayDeferred, Qt::QueuedConnection);
    }
}

void TaskListModel::resetRows()
{
    beginResetModel();
    rebuildRows();
    endResetModel();
}

void TaskListModel::rebuildRows()
{
    m_rows = ListRows::flattenGroups(m_groups, [this](const QString &key) { return m_expanded.of(key).value(); });
    m_subRows.clear();
    if (m_subs) {
        // Takes the flat rows out so that m_rows can be refilled with each task's sub-tasks placed
        // right after it.
        const QList<ListRow> own = std::exchange(m_rows, {});
        m_rows.reserve(own.size());
        m_subs->beginPass();
        QList<SubTaskRows::Row> below;
        for (const ListRow &r : own) {
            m_rows.append(r);
            if (r.kind != ListRow::Kind::item) {
                continue;
            }
            const QList<TodoWithCategory> &todos = m_groups.at(r.group).todos;
            below.clear();
            m_subs->append(todos.at(r.index), 0, r.index == todos.size() - 1, below);
            for (SubTaskRows::Row &sub : below) {
                // rebuild() applied the overrides to the groups' tasks only; the sub-task copies
                // get them here.
                m_completing.apply(sub.task.todo);
                // A task has one parent, so its id is unique under one task of the group.
                m_rows.append(ListRow { ListRow::Kind::item, r.id + QLatin1Char('/') + sub.task.todo.todoIndexId,
                    r.groupKey, r.group, r.index, 0, sub.level, int(m_subRows.size()) });
                // Has to follow the row's append: the row took m_subRows.size() as its index,
                // which is the place this entry now fills, and it read the id and level before
                // they are moved away.
                m_subRows.append(std::move(sub));
            }
        }
        m_subs->endPass();
    }
    // Filled last, because sub-tasks shift the rows below them: two under the task at row 2 push
    // the next one from row 3 to row 5.
    m_rowOfKey.clear();
    m_rowOfKey.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rowOfKey.insert(m_rows.at(i).id, i);
    }
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

const ListRow *TaskListModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

// The pointer leads into m_groups or m_subRows and holds only until the next rebuild of the rows.
const TodoWithCategory *TaskListModel::taskAt(int row) const
{
    const ListRow *r = rowAt(row);
    if (!r || r->kind != ListRow::Kind::item) {
        return nullptr;
    }
    if (r->sub >= 0) {
        return &m_subRows.at(r->sub).task;
    }
    return &m_groups.at(r->group).todos.at(r->index);
}

TaskRowAccess::SubTaskShape TaskListModel::subTasksAt(int row) const
{
    const TodoWithCategory *task = taskAt(row);
    return task && m_subs ? m_subs->shapeOf(task->todo, m_rows.at(row).level) : SubTaskShape {};
}

void TaskListModel::toggleSubTasks(int row)
{
    if (const TodoWithCategory *task = taskAt(row); task && m_subs) {
        m_subs->toggle(*task);
    }
}

const TodoListGroup *TaskListModel::groupAt(int row) const
{
    const ListRow *r = rowAt(row);
    return r ? &m_groups.at(r->group) : nullptr;
}

// Reads the stream instead of m_groups, so neither a pending order nor a completion override shows
// in the result. It is empty if there is no value or no such group.
QList<TodoWithCategory> TaskListModel::deliveredTasks(const QString &groupKey) const
{
    if (m_stream.value()) {
        for (const TodoListGroup &g : *m_stream.value()) {
            if (g.key == groupKey) {
                return g.todos;
            }
        }
    }
    return {};
}

int TaskListModel::rowOfKey(const QString &key) const
{
    return m_rowOfKey.value(key, -1);
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    const ListRow *r = rowAt(index.row());
    if (!r) {
        return {};
    }
    const TodoListGroup &g = m_groups.at(r->group);
    switch (role) {
    case KindRole:
        return static_cast<int>(r->kind);
    case GroupKeyRole:
        return r->groupKey;
    case Qt::DisplayRole:
    case TitleRole:
        return r->kind == ListRow::Kind::header ? g.title : taskAt(index.row())->todo.title;
    case CountRole:
        return r->count;
    case ExpandedRole:
        return m_expanded.of(r->groupKey).value();
    case LastInGroupRole:
        // The card's rounded bottom: the last task of the group, or the last sub-task shown
        // under it; a task with sub-tasks open under it has them below its bottom.
        if (r->kind != ListRow::Kind::item) {
            return false;
        }
        if (r->sub >= 0) {
            return m_subRows.at(r->sub).isLast;
        }
        return r->index == g.todos.size() - 1;
    case KeyRole:
        return r->id;
    default:
        return {};
    }
}

void TaskListModel::toggleExpanded(int row)
{
    const ListRow *r = rowAt(row);
    if (!r || r->kind != ListRow::Kind::header) {
        return;
    }
    TitleExpandedNotifier &flag = m_expanded.of(r->groupKey);
    // The flag has to change before the reset, since rebuildRows() reads it to decide whether the
    // tasks are listed.
    flag.setValue(!flag.value());
    resetRows();
}

QList<TaskListReorder::Entry> TaskListModel::entries() const
{
    QList<TaskListReorder::Entry> out;
    out.reserve(m_rows.size());
    for (const ListRow &r : m_rows) {
        // Leaving sub-tasks out makes the positions in this list the same ones that ownerOf()
        // returns.
        if (r.sub >= 0) {
            continue;
        }
        TaskListReorder::Entry e { r.groupKey, std::nullopt };
        if (r.kind == ListRow::Kind::item) {
            e.task = m_groups.at(r.group).todos.at(r.index);
        }
        out.append(std::move(e));
    }
    return out;
}

// Counts the rows up to `row` that are not sub-tasks, starting from -1. For a title, task A with
// two sub-tasks, and task B, the results are 0, 1, 1, 1 and 2.
int TaskListModel::ownerOf(int row) const
{
    int own = -1;
    for (int i = 0; i <= row && i < m_rows.size(); ++i) {
        own += m_rows.at(i).sub < 0 ? 1 : 0;
    }
    return own;
}

void TaskListModel::requestReorder(int from, int to)
{
    const ListRow *moved = rowAt(from);
    if (!moved || moved->sub >= 0) {
        return;
    }
    const int count = static_cast<int>(m_rows.size());
    // Finds the last sub-task shown under the moved task; a task without any ends at `from`.
    int blockEnd = from;
    while (blockEnd + 1 < count && m_rows.at(blockEnd + 1).sub >= 0) {
        ++blockEnd;
    }
    // The list view offers moves by one row up or down and to either end. Up inserts before
    // the task (with its sub-tasks) that the row above belongs to; down takes the moved task
    // with its sub-tasks as one row and inserts after the task that the row passed over
    // belongs to.
    int ownTo;
    if (to <= from) {
        ownTo = ownerOf(std::max(0, to));
    } else {
        // With a title at row 0, A at 1, its sub-tasks at 2 and 3, B at 4 and C at 5, moving A
        // down by one gives to = 3. Then 3 - 1 + 2 = 4 is B, own position 2, and the insertion
        // index becomes 3, right after B. The minimum keeps a move to the end on the last row.
        ownTo = ownerOf(std::min(count - 1, to - 1 + (blockEnd - from))) + 1;
    }
    reorderOwnRows(ownerOf(from), ownTo);
}

void TaskListModel::reorderOwnRows(int from, int to)
{
    const TaskListReorder::Decision d = TaskListReorder::decide(entries(), from, to, manualOrder());
    if (d.kind == TaskListReorder::Decision::warn) {
        ToastUtil::showWarning(d.warning);
        return;
    }
    if (d.kind != TaskListReorder::Decision::move) {
        return;
    }
    // Only one move may be pending. A waiting one keeps its positions and goes through decide()
    // again when it is replayed, against the rows shown by then.
    if (m_reordering || !m_optimistic.isEmpty()) {
        m_deferred.append({ from, to });
        return;
    }
    const QList<TodoWithCategory> stored = deliveredTasks(TaskListReorder::kManualKey);
    if (stored.isEmpty()) {
        return;
    }
    // With no optimistic order pending the rows are shown in the stored order, so the positions
    // just computed index `stored` itself.
    const QStringList previous = m_optimistic;
    m_optimistic = TaskListReorder::reorderIdsByGapIndex(TaskListReorder::idsOf(stored), d.gap, d.from);
    m_staleDeliveries = 0;
    // Set before rebuild() so that the rebuild cannot queue a waiting move while this one has yet
    // to be sent.
    m_reordering = true;
    const QString movedId = stored.at(d.from).todo.todoIndexId;
    rebuild();
    // The lookup needs the row map that rebuild() has just renewed.
    Q_EMIT rowMoved(rowOfKey(movedId));
    // Not awaited: a QCoro task starts at once and carries on by itself after this method returns.
    runReorder(stored, d.gap, d.from, previous);
}

// The parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> TaskListModel::runReorder(QList<TodoWithCategory> rows, int gap, int from, QStringList previous)
{
    // The model can be destroyed while the call is suspended; members may be touched again only
    // after this pointer has been checked.
    QPointer<TaskListModel> self(this);
    ReorderResult result;
    try {
        result = co_await m_operations.reorder(std::move(rows), gap, from);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("reorder failed: ") + QString::fromUtf8(e.what()));
        // An exception is handled like a refusal, so the shown order is taken back in both cases.
        result = ReorderResult::refused();
    }
    if (!self) {
        co_return;
    }
    m_reordering = false;
    // `previous` was taken with no order pending and is therefore empty: after a refusal the rows
    // return to the stream's order.
    if (!result.accepted) {
        // Later moves were made on the order just refused: they no longer mean what was asked.
        m_optimistic = previous;
        m_deferred.clear();
        rebuild();
        co_return;
    }
    // The stored order may have arrived while the call ran.
    QMetaObject::invokeMethod(this, &TaskListModel::replayDeferred, Qt::QueuedConnection);
    // Comes last because the model may be gone when it resumes, and nothing after it uses a
    // member.
    co_await m_operations.syncAfterReorder(result.changedIds);
}

void TaskListModel::replayDeferred()
{
    if (m_deferred.isEmpty() || m_reordering || !m_optimistic.isEmpty()) {
        return;
    }
    // Takes one move only. If it is carried out, it makes a new order pending, and the rest wait
    // until that one is settled.
    const Move next = m_deferred.takeFirst();
    reorderOwnRows(next.from, next.to);
}

QList<int> TaskListModel::rowsOfTask(const QString &todoIndexId) const
{
    QList<int> rows;
    for (int row = 0; row < m_rows.size(); ++row) {
        const TodoWithCategory *t = taskAt(row);
        if (t && t->todo.todoIndexId == todoIndexId) {
            rows.append(row);
        }
    }
    return rows;
}

QCoro::Task<void> TaskListModel::toggleComplete(QString todoIndexId)
{
    const QList<int> shown = rowsOfTask(todoIndexId);
    const TodoWithCategory *task = shown.isEmpty() ? nullptr : taskAt(shown.first());
    // A second toggle of the same task is ignored while the first is still running.
    if (!task || m_completing.contains(todoIndexId)) {
        co_return;
    }
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<void()> showing = [this, todoIndexId] {
        // A task can stand in its group and, as a sub-task, under another task.
        for (const int row : rowsOfTask(todoIndexId)) {
            const ListRow &r = m_rows.at(row);
            // Changes the shown copies in place and reports single rows, so the list is not reset
            // and the task stays in its group for now. The rows are looked up when this runs, as
            // they may have moved since the call.
            m_completing.apply(r.sub >= 0 ? m_subRows[r.sub].task.todo : m_groups[r.group].todos[r.index].todo);
            Q_EMIT dataChanged(index(row), index(row));
        }
    };
    // rebuild() starts again from the stream's value, so a state written into the shown copies
    // does not outlast its override.
    std::function<void()> ended = [this] { rebuild(); };
    QCoro::Task<void> running
        = m_completing.run(QPointer<QObject>(this), m_operations, *task, std::move(showing), std::move(ended));
    co_await running;
}

} // namespace tarnwick
