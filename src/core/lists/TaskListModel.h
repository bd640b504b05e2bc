#pragma once

#include "core/categories/StreamState.h"
#include "core/lists/CompletionOverrides.h"
#include "core/lists/ListRows.h"
#include "core/lists/SubTaskRows.h"
#include "core/lists/TaskListReorder.h"
#include "core/lists/TaskRowAccess.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QHash>

#include <memory>

namespace tarnwick {

class CoreDataOperations;
class SubTodoListControllers;
class TitleExpandedFamily;
class TodoSettingNotifier;

// The grouped task list as flat rows for a list view: one title row per group and, while the
// group is expanded, one row per task, each followed by its shown sub-tasks (once sub-tasks are
// switched on) one level deeper. The manual group is shown in the optimistic order while
// a move waits for the database, and a task being completed or reopened shows its new state at
// once, before the regrouped list arrives.
class TaskListModel : public QAbstractListModel, public TaskRowAccess
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // ListRow::Kind as int
        GroupKeyRole,
        TitleRole,      // group title, or the task's title
        CountRole,      // the group's task count (title rows)
        ExpandedRole,   // the group's expanded flag (title rows)
        LastInGroupRole,
        // True for a row that shows a later occurrence of a repeating task (the schedule's day
        // lists): it shows the repeat mark and offers no completion, whatever the list's options.
        LaterRepeatRole,
        // The row's identity for the list view: "group:<key>" or the todoIndexId.
        KeyRole = Qt::UserRole + 0x4b45,
    };

    TaskListModel(StreamState<QList<TodoListGroup>> &stream, TitleExpandedFamily &expanded,
        TodoSettingNotifier &setting, CoreDataOperations &operations, QObject *parent = nullptr);
    ~TaskListModel() override;

    // Expanded tasks show their live sub-tasks under them, from these controllers.
    void showSubTasks(SubTodoListControllers &controllers);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool isLoading() const { return m_stream.isLoading(); }
    const QString &errorText() const { return m_stream.error(); }
    // A value arrived and it holds no group.
    bool isEmptyList() const { return m_stream.value() && m_groups.isEmpty(); }

    const ListRow *rowAt(int row) const;
    // The task of a task row as shown (none for a title row).
    const TodoWithCategory *taskAt(int row) const override;
    // The group of any row as shown.
    const TodoListGroup *groupAt(int row) const;
    // The tasks of the group with `key` as the stream delivered them (batch actions).
    QList<TodoWithCategory> deliveredTasks(const QString &groupKey) const;
    int rowOfKey(const QString &key) const;

    // Flips the expanded flag of the group of a title row (stored with the group key).
    void toggleExpanded(int row);

    // A requested move of the child `from` to the insertion index `to` (counted before the row
    // is taken out), checked against the reorder rules. Sub-task rows are never moved here; a
    // task moves with the sub-tasks shown under it, and a move up or down passes a whole task
    // with its sub-tasks.
    void requestReorder(int from, int to);
    const QStringList &optimisticOrder() const { return m_optimistic; }

    // Completes an open task or reopens a completed one: the row shows the new state at once.
    QCoro::Task<void> toggleComplete(QString todoIndexId) override;
    SubTaskShape subTasksAt(int row) const override;
    void toggleSubTasks(int row) override;

Q_SIGNALS:
    // Loading, error or data changed (views switch their page).
    void stateChanged();
    // A move was shown: the row now at `row` is the moved task (views keep it current).
    void rowMoved(int row);

private:
    struct Move
    {
        int from;
        int to;
    };
    void rebuild();
    void rebuildRows();
    void resetRows();
    // The index among the groups' own rows of the one that `row` is or stands under.
    int ownerOf(int row) const;
    void reorderOwnRows(int from, int to);
    QList<int> rowsOfTask(const QString &todoIndexId) const;
    // The groups' own rows (title and task rows), without sub-tasks.
    QList<TaskListReorder::Entry> entries() const;
    bool manualOrder() const;
    QCoro::Task<void> runReorder(QList<TodoWithCategory> rows, int gap, int from, QStringList previous);
    void replayDeferred();

    StreamState<QList<TodoListGroup>> &m_stream;
    TitleExpandedFamily &m_expanded;
    TodoSettingNotifier &m_setting;
    CoreDataOperations &m_operations;

    QList<TodoListGroup> m_groups; // as shown
    QList<ListRow> m_rows;
    QHash<QString, int> m_rowOfKey;
    // None until sub-tasks are switched on.
    std::unique_ptr<SubTaskRows> m_subs;
    QList<SubTaskRows::Row> m_subRows; // as shown, indexed by ListRow::sub
    QStringList m_optimistic;
    CompletionOverrides m_completing;
    // A reorder call is running.
    bool m_reordering = false;
    // Deliveries since the last accepted reorder that still did not show its order.
    int m_staleDeliveries = 0;
    // Moves asked for while an earlier one was not yet stored and delivered: positions are only
    // comparable with the stored order once that order is shown, so they wait for it. Positions
    // among the groups' own rows.
    QList<Move> m_deferred;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tarnwick
