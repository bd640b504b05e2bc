#pragma once

#include "core/categories/StreamState.h"
#include "core/lists/CompletionOverrides.h"
#include "core/lists/TaskRowAccess.h"

#include <QAbstractListModel>

namespace tarnwick {

class CoreDataOperations;

// A plain live list of tasks (one quadrant) as rows for a list view. While a list reloads the
// previous rows stay; a completion shows its new state at once.
class TaskRowsModel : public QAbstractListModel, public TaskRowAccess
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 0x4b45 };

    // `keyPrefix` goes before each task's id in the row key.
    TaskRowsModel(StreamState<QList<TodoWithCategory>> &stream, CoreDataOperations &operations,
        QString keyPrefix, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool isLoading() const { return !m_hasValue && m_stream.isLoading(); }
    QString errorText() const { return m_hasValue ? QString() : m_stream.error(); }
    const QList<TodoWithCategory> &tasks() const { return m_rows; }

    const TodoWithCategory *taskAt(int row) const override;
    QCoro::Task<void> toggleComplete(QString todoIndexId) override;

Q_SIGNALS:
    void stateChanged();

private:
    void rebuild();

    StreamState<QList<TodoWithCategory>> &m_stream;
    CoreDataOperations &m_operations;
    QString m_keyPrefix;
    QList<TodoWithCategory> m_rows;
    bool m_hasValue = false;
    CompletionOverrides m_completing;
};

} // namespace tarnwick
