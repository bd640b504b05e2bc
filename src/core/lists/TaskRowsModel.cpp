#include "core/lists/TaskRowsModel.h"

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
    rebuild();
}

void TaskRowsModel::rebuild()
{
    if (m_stream.value()) {
        QList<TodoWithCategory> rows = *m_stream.value();
        m_completing.apply(rows);
        beginResetModel();
        m_rows = std::move(rows);
        m_hasValue = true;
        endResetModel();
    } else if (!m_stream.error().isEmpty()) {
        beginResetModel();
        m_rows.clear();
        m_hasValue = false;
        endResetModel();
    }
    // While loading again the previous rows stay.
    Q_EMIT stateChanged();
}

int TaskRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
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
    case KeyRole:
        return m_keyPrefix + t->todo.todoIndexId;
    default:
        return {};
    }
}

const TodoWithCategory *TaskRowsModel::taskAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

QCoro::Task<void> TaskRowsModel::toggleComplete(QString todoIndexId)
{
    const auto at = std::find_if(m_rows.cbegin(), m_rows.cend(),
        [&](const TodoWithCategory &t) { return t.todo.todoIndexId == todoIndexId; });
    if (at == m_rows.cend() || m_completing.contains(todoIndexId)) {
        co_return;
    }
    bool started = false;
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<void()> changed = [this, todoIndexId, &started] {
        if (started) {
            rebuild();
            return;
        }
        started = true;
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).todo.todoIndexId == todoIndexId) {
                m_completing.apply(m_rows[row].todo);
                Q_EMIT dataChanged(index(row), index(row));
            }
        }
    };
    QCoro::Task<void> running = m_completing.run(QPointer<QObject>(this), m_operations, *at, std::move(changed));
    co_await running;
}

} // namespace tarnwick
