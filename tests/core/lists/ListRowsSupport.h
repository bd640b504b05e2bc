#pragma once

#include "core/lists/TodoListGroup.h"

#include <QDateTime>
#include <QStringList>

namespace tarnwick::test {

// A row with the fields the list rules read; the title doubles as the todoIndexId.
inline TodoWithCategory row(const QString &title, Todo fields = {})
{
    fields.title = title;
    if (fields.todoIndexId.isEmpty()) {
        fields.todoIndexId = title;
    }
    return TodoWithCategory { .todo = fields };
}

inline qint64 msAt(QDate day, QTime time = QTime(12, 0)) { return QDateTime(day, time).toMSecsSinceEpoch(); }

// "key: a b c" per group.
inline QStringList describe(const QList<TodoListGroup> &groups)
{
    QStringList out;
    for (const TodoListGroup &g : groups) {
        QStringList titles;
        for (const TodoWithCategory &r : g.todos) {
            titles.append(r.todo.title);
        }
        out.append(g.key.mid(QStringLiteral("task_group_title_").size()) + QStringLiteral(": ") + titles.join(u' '));
    }
    return out;
}

inline QStringList titlesOf(const QList<TodoWithCategory> &rows)
{
    QStringList out;
    for (const TodoWithCategory &r : rows) {
        out.append(r.todo.title);
    }
    return out;
}

} // namespace tarnwick::test
