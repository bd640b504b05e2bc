#pragma once

#include "core/categories/StreamState.h"
#include "core/lists/CompletionOverrides.h"
#include "core/lists/SubTaskRows.h"
#include "core/lists/TaskRowAccess.h"

#include <QAbstractListModel>

#include <memory>

namespace tarnwick {

class CoreDataOperations;
class SubTodoListControllers;

// A plain live list of tasks (one quadrant) as rows for a list view, each task followed by its
// shown sub-tasks once sub-tasks are switched on. While a list reloads the previous rows stay; a
// completion shows its new state at once.
class TaskRowsModel : public QAbstractListModel, public TaskRowAccess
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 0x4b45 };

    // `keyPrefix` goes before each task's id in the row key.
    TaskRowsModel(StreamState<QList<TodoWithCategory>> &stream, CoreDataOperations &operations,
        QString keyPrefix, QObject *parent = nullptr);
    ~TaskRowsModel() override;

    // Expanded tasks show their live sub-tasks under them, from these controllers.
    void showSubTasks(SubTodoListControllers &controllers);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool isLoading() const { return !m_hasValue && m_stream.isLoading(); }
    QString errorText() const { return m_hasValue ? QString() : m_stream.error(); }
    // The list's own tasks, without sub-tasks.
    const QList<TodoWithCategory> &tasks() const { return m_rows; }

    const TodoWithCategory *taskAt(int row) const override;
    QCoro::Task<void> toggleComplete(QString todoIndexId) override;
    SubTaskShape subTasksAt(int row) const override;
    void toggleSubTasks(int row) override;

Q_SIGNALS:
    void stateChanged();

private:
    // A shown row: a task of the list, or a sub-task under one.
    struct Shown
    {
        int own = 0;
        int sub = -1; // index into m_subRows, -1 for the list's own task
    };
    void rebuild();
    void flatten();
    void resetRows();
    TodoWithCategory *mutableTaskAt(int row);

    StreamState<QList<TodoWithCategory>> &m_stream;
    CoreDataOperations &m_operations;
    QString m_keyPrefix;
    QList<TodoWithCategory> m_rows;
    QList<Shown> m_shown;
    std::unique_ptr<SubTaskRows> m_subs;
    QList<SubTaskRows::Row> m_subRows;
    bool m_hasValue = false;
    CompletionOverrides m_completing;
};

} // namespace tarnwick
