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

// A task of the signed-out user as the list tests store it: open, dated when `date` is valid.
inline Todo storedTask(const QString &id, QDate date = {}, qint64 trend = 0)
{
    Todo t { .todoIndexId = id, .generateTime = 1, .title = id, .syncState = 1, .userId = -1, .type = 1 };
    t.trend = trend;
    if (date.isValid()) {
        t.dateYear = date.year();
        t.dateMonth = date.month();
        t.dateDay = date.day();
    }
    return t;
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
