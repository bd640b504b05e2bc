/*
 * Lays grouped tasks out as one flat run of rows, a header first and then the items of its group.
 * Both flatteners walk their input in order and pass each group to the same helper, differing only
 * in how they form ids and keys.
 */
#include "core/lists/ListRows.h"

namespace tarnwick {

namespace {

void appendRowGroup(QList<ListRow> &rows, const QString &headerId, const QString &key, int group,
    const QList<TodoWithCategory> &todos, const ListRows::Expanded &expanded)
{
    rows.append(ListRow { ListRow::Kind::header, headerId, key, group, -1, int(todos.size()), 0, -1 });
    // The callback is tested first because calling an empty std::function throws; without one,
    // every group is open.
    if (expanded && !expanded(key)) {
        return;
    }
    for (int i = 0; i < todos.size(); ++i) {
        rows.append(ListRow { ListRow::Kind::item, todos[i].todo.todoIndexId, key, group, i, 0, 0, -1 });
    }
}

} // namespace

QList<ListRow> ListRows::flattenGroups(const QList<TodoListGroup> &groups, const Expanded &expanded)
{
    QList<ListRow> rows;
    for (int g = 0; g < groups.size(); ++g) {
        appendRowGroup(rows, QStringLiteral("group:") + groups[g].key, groups[g].key, g, groups[g].todos, expanded);
    }
    return rows;
}

QList<ListRow> ListRows::flattenDays(const DayGroupedList &days, const Expanded &expanded)
{
    QList<ListRow> rows;
    for (int g = 0; g < days.size(); ++g) {
        // For 5 March 2024 the id is day:2024-03-05, while the key given to the callback is
        // day_20240305.
        appendRowGroup(rows, QStringLiteral("day:") + days[g].day.toString(Qt::ISODate), dayGroupKey(days[g].day), g,
            days[g].todos, expanded);
    }
    return rows;
}

} // namespace tarnwick
