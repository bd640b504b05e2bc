#pragma once

#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/lists/TodoListGroup.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSetting.h"
#include "core/model/CoreDataQueryDTO.h"

#include <optional>

namespace tarnwick {

// The time window of the task list in the view kind `time`.
struct TaskListWindow
{
    // Latest start date shown; none for no window.
    std::optional<QDate> until = std::nullopt;
    // Only undated rows ("noDate").
    bool noDateOnly = false;
};

// What one build of the task list depends on besides its rows.
struct TaskListInputs
{
    qint64 userId = -1;
    TaskPageShowWhat showWhat = TaskPageShowWhat::all;
    QString categoryIndexId = {};
    QString tagIndexId = {};
    QString timeSelected = {};
    TodoSetting setting = {};
    QDate today = {};
};

// The pure half of the grouped task list: the query, the window, the groups and their orders.
// Pinyin keys are computed at most once per row and build.
class TaskGroupBuilder
{
public:
    static CoreDataQueryDTO query(const TaskListInputs &in);
    static TaskListWindow windowOf(TaskPageShowWhat showWhat, const QString &selection, QDate today);
    // One delivery: the view's filters, then the groups. The rows are moved into the groups: a
    // list handed over (std::move) is never copied, a shared one is copied once.
    static QList<TodoListGroup> build(QList<TodoWithCategory> rows, const TaskListInputs &in);
    // The groups of the rows in the sort mode; empty groups are left out.
    static QList<TodoListGroup> buildGroups(QList<TodoWithCategory> rows, TodoListSortMode mode,
        bool importantTop, std::optional<QDate> until, QDate today);

    // The comparison rules: whether `a` goes before `b`.
    static bool compareByTimeRule(const Todo &a, const Todo &b, bool importantTop);
    static bool comparePriorityInner(const Todo &a, const Todo &b);

    static qint64 dateKey(const Todo &t) { return t.dateYear > 0 ? t.dateYear * 10000 + t.dateMonth * 100 + t.dateDay : 99999999; }
    static bool hasTime(const Todo &t) { return t.timeHour >= 0 && t.timeMinute >= 0; }
};

// The rows assigned to the user, in their order.
QList<TodoWithCategory> filterTodoWithCategoryListByAssignedToUserId(
    const QList<TodoWithCategory> &rows, qint64 userId);

} // namespace tarnwick
