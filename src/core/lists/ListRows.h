#pragma once

#include "core/lists/TodoListGroup.h"

#include <functional>

namespace tarnwick {

// The flat rows of a grouped list, for a QAbstractListModel to sit on.
//
// A model over a grouped value (TodoListGroup list or DayGroupedList):
//   - keeps the stream's latest value and the rows made from it by flattenGroups or
//     flattenDays; a row refers into that value by group and position, so the model keeps both
//     together and replaces both at once;
//   - listens to the stream's `changed` (StreamStateBase) and, on a new value, rebuilds the rows
//     and either resets or, matching rows by `id`, moves/inserts/removes; `id` is stable from
//     one delivery to the next (a group header by its key, a day header by its date, a task by
//     its todoIndexId), which also keeps selection and scroll position across deliveries;
//   - shows the loading and error states from the stream (no rows while loading);
//   - asks `expanded` (normally titleExpandedProvider by group key) which groups show their
//     rows; a collapsed group keeps its header.
struct ListRow
{
    enum class Kind { header, item };
    Kind kind = Kind::item;
    // "group:<key>", "day:<yyyy-MM-dd>", or the todoIndexId of the task.
    QString id;
    // The group key ("task_group_title_…", or "day_<yyyyMMdd>" for a day).
    QString groupKey;
    // The group's index in the value, and the row's index in the group (-1 for a header).
    int group = 0;
    int index = -1;
    // Rows of the group (headers), so a collapsed header can still show its count.
    int count = 0;
    // A sub-task shown under a task of the group: its depth (0 for the group's own rows) and
    // its place in the model's list of shown sub-tasks (-1 for the group's own rows).
    int level = 0;
    int sub = -1;
};

class ListRows
{
public:
    using Expanded = std::function<bool(const QString &groupKey)>;

    static QList<ListRow> flattenGroups(const QList<TodoListGroup> &groups, const Expanded &expanded = {});
    static QList<ListRow> flattenDays(const DayGroupedList &days, const Expanded &expanded = {});
    static QString dayGroupKey(QDate day) { return QStringLiteral("day_") + day.toString(QStringLiteral("yyyyMMdd")); }
};

} // namespace tarnwick
