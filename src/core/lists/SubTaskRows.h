#pragma once

#include "core/lists/TaskRowAccess.h"
#include "core/model/TodoWithCategory.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <map>
#include <memory>

namespace tarnwick {

class CoreDataOperations;
class SubTodoListController;
class SubTodoListControllers;

// The live sub-tasks shown under the expanded task rows of a flat list model. While the model
// flattens its rows it asks, for each task row, for the rows that follow it; this object holds
// the sub-task list of every task whose sub-tasks are shown and lets go of the others after
// each pass, so collapsing a task (or losing it from the list) ends its query at once.
//
// A task's sub-tasks are shown while the list shows sub-tasks, the task has live sub-tasks and
// it is expanded; the same holds one level further down, so sub-tasks nest. Until a task's list
// has arrived, or while it has failed, no rows follow the task and its shape says why.
class SubTaskRows : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        TodoWithCategory task;
        int level = 1;
        // The last of its siblings under a parent that is itself the last row of its group.
        bool isLast = false;
    };

    SubTaskRows(
        SubTodoListControllers &controllers, CoreDataOperations &operations, QObject *parent = nullptr);
    ~SubTaskRows() override;

    // Off: no sub-task rows at all (a list without sub-tasks, or rows that may not expand).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }

    // The expanded state as shown: the stored flag, or the user's last flip while the stored
    // flag has not caught up with it.
    bool isExpanded(const Todo &todo) const;

    // One flattening pass: begin, then `append` after every task row in order, then end, which
    // lets go of the lists no longer asked for.
    void beginPass();
    // Appends to `out` the rows shown under `parent` (shown at `level`), depth first.
    void append(const TodoWithCategory &parent, int level, bool parentIsLast, QList<Row> &out);
    void endPass();

    // The shape of a task row shown at `level`: its expanded state and its shown sub-tasks, as
    // the row models answer TaskRowAccess::subTasksAt.
    TaskRowAccess::SubTaskShape shapeOf(const Todo &todo, int level) const;

    // Flips the shown expanded state of a task with live sub-tasks at once (`changed` follows)
    // and stores it; a task without any is left as it is.
    void toggle(const TodoWithCategory &task);

Q_SIGNALS:
    // The rows under some task changed: the model flattens again.
    void changed();

private:
    struct Held
    {
        std::shared_ptr<SubTodoListController> controller;
        bool used = false;
    };
    bool shows(const TodoWithCategory &task) const;
    void deliveryArrived();
    QCoro::Task<void> store(Todo todo, bool expanded);

    SubTodoListControllers &m_controllers;
    CoreDataOperations &m_operations;
    bool m_enabled = true;
    bool m_deliveryPending = false;
    std::map<QString, Held> m_held;
    // Flips not yet seen in a delivered task, by todoIndexId.
    mutable QHash<QString, bool> m_flipped;
    // The tasks of the branch being appended, so a parent cycle in the data ends.
    QSet<QString> m_path;
};

} // namespace tarnwick
