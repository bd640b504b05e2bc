/*
 * Turns a live list of tasks into list view rows, with sub-tasks slotted in below the task they
 * belong to. rebuild() takes a delivery into m_rows, and flatten() derives m_shown from it, whose
 * entries point by index into m_rows or m_subRows. Those indexes go stale as soon as either list
 * is replaced, so flatten() is run inside a model reset. The overrides in m_completing are laid
 * over delivered tasks and over sub-tasks alike before they are shown.
 */
#include "core/lists/TaskRowsModel.h"

#include "core/lists/SubTodoListController.h"
#include "core/tasks/CoreDataOperations.h"

#include <QPointer>

#include <algorithm>

namespace tarnwick {

TaskRowsModel::TaskRowsModel(StreamState<QList<TodoWithCategory>> &stream, CoreDataOperations &operations,
    QString keyPrefix, QObject *parent)
    : QAbstractListModel(parent)
    , m_stream(stream)
    , m_operations(operations)
    , m_keyPrefix(std::move(keyPrefix))
{
    connect(&m_stream, &StreamStateBase::changed, this, &TaskRowsModel::rebuild);
    // The stream may already hold a value, for which no signal would come.
    rebuild();
}

TaskRowsModel::~TaskRowsModel() = default;

void TaskRowsModel::showSubTasks(SubTodoListControllers &controllers)
{
    // Until this runs m_subs is null, which the other methods take to mean that sub-tasks are off.
    m_subs = std::make_unique<SubTaskRows>(controllers, m_operations);
    connect(m_subs.get(), &SubTaskRows::changed, this, &TaskRowsModel::resetRows);
    resetRows();
}

void TaskRowsModel::resetRows()
{
    beginResetModel();
    flatten();
    endResetModel();
}

// Must run between beginResetModel() and endResetModel(), since it replaces all the shown rows.
void TaskRowsModel::flatten()
{
    m_shown.clear();
    m_subRows.clear();
    if (m_subs) {
        m_subs->beginPass();
    }
    QList<SubTaskRows::Row> below;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_shown.append(Shown { i, -1 });
        if (!m_subs) {
            continue;
        }
        below.clear();
        // These lists have no rounded last row, so no sub-task is last either.
        m_subs->append(m_rows.at(i), 0, false, below);
        for (SubTaskRows::Row &sub : below) {
            m_completing.apply(sub.task.todo);
            // The size before the append is the index the sub-task is about to get. A first task
            // with two sub-tasks gives {0, -1}, {0, 0}, {0, 1}, and the next task {1, -1}.
            m_shown.append(Shown { i, int(m_subRows.size()) });
            m_subRows.append(std::move(sub));
        }
    }
    if (m_subs) {
        m_subs->endPass();
    }
}

void TaskRowsModel::rebuild()
{
    if (m_stream.value()) {
        // A copy, because the overrides are written into it and the stream's own value must stay
        // as delivered.
        QList<TodoWithCategory> rows = *m_stream.value();
        m_completing.apply(rows);
        beginResetModel();
        m_rows = std::move(rows);
        m_hasValue = true;
        flatten();
        endResetModel();
    } else if (!m_stream.error().isEmpty()) {
        beginResetModel();
        m_rows.clear();
        // With the flag cleared, errorText() passes on the stream's error, which it hides while
        // there are rows.
        m_hasValue = false;
        flatten();
        endResetModel();
    }
    // While loading again the previous rows stay.
    Q_EMIT stateChanged();
}

int TaskRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant TaskRowsModel::data(const QModelIndex &index, int role) const
{
    const TodoWithCategory *t = taskAt(index.row());
    if (!t) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return t->todo.title;
    case KeyRole: {
        // Taking the entry is in range because taskAt() has already checked the row. Deeper
        // sub-tasks are also keyed under the list's own task, not their direct parent: prefix "p",
        // task "a" and sub-task "b" give "pa/b".
        const Shown &s = m_shown.at(index.row());
        // A task has one parent, so its id is unique under one task of the list.
        return s.sub < 0 ? m_keyPrefix + t->todo.todoIndexId
                         : m_keyPrefix + m_rows.at(s.own).todo.todoIndexId + QLatin1Char('/') + t->todo.todoIndexId;
    }
    default:
        return {};
    }
}

const TodoWithCategory *TaskRowsModel::taskAt(int row) const
{
    // The cast only shares the lookup; no task is changed by it. The pointer holds until the next
    // rebuild or flatten.
    return const_cast<TaskRowsModel *>(this)->mutableTaskAt(row);
}

TodoWithCategory *TaskRowsModel::mutableTaskAt(int row)
{
    if (row < 0 || row >= m_shown.size()) {
        return nullptr;
    }
    const Shown &s = m_shown.at(row);
    return s.sub < 0 ? &m_rows[s.own] : &m_subRows[s.sub].task;
}

TaskRowAccess::SubTaskShape TaskRowsModel::subTasksAt(int row) const
{
    const TodoWithCategory *task = taskAt(row);
    if (!task || !m_subs) {
        return {};
    }
    const Shown &s = m_shown.at(row);
    return m_subs->shapeOf(task->todo, s.sub < 0 ? 0 : m_subRows.at(s.sub).level);
}

void TaskRowsModel::toggleSubTasks(int row)
{
    if (const TodoWithCategory *task = taskAt(row); task && m_subs) {
        m_subs->toggle(*task);
    }
}

QCoro::Task<void> TaskRowsModel::toggleComplete(QString todoIndexId)
{
    // Sub-task rows are searched too, and the first match is used. An unknown id, or one whose
    // completion is still held in m_completing, ends the call without effect.
    const TodoWithCategory *at = nullptr;
    for (int row = 0; row < m_shown.size() && !at; ++row) {
        if (taskAt(row)->todo.todoIndexId == todoIndexId) {
            at = taskAt(row);
        }
    }
    if (!at || m_completing.contains(todoIndexId)) {
        co_return;
    }
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<void()> shown = [this, todoIndexId] {
        // Goes on after a match, so a task that stands in several rows is updated in each of them.
        for (int row = 0; row < m_shown.size(); ++row) {
            TodoWithCategory *t = mutableTaskAt(row);
            if (t->todo.todoIndexId == todoIndexId) {
                m_completing.apply(t->todo);
                Q_EMIT dataChanged(index(row), index(row));
            }
        }
    };
    // Rebuilding takes the rows from the stream again, replacing the state that was shown ahead of
    // it.
    std::function<void()> ended = [this] { rebuild(); };
    QCoro::Task<void> running
        = m_completing.run(QPointer<QObject>(this), m_operations, *at, std::move(shown), std::move(ended));
    co_await running;
}

} // namespace tarnwick
