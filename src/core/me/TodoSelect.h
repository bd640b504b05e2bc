#pragma once

#include "core/model/Todo.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace tarnwick {

// One ready-made repeating task that the welcome page of tasks offers.
struct TodoSelect
{
    bool selected = false;
    // Carries the title and the repeat rule; every other field keeps the task's defaults.
    Todo todo;
    // The rhythm and time shown on its card.
    QString description;
    int hour = 0;
    int minute = 0;

    TodoSelect copyWith(bool isSelected) const
    {
        TodoSelect t = *this;
        t.selected = isSelected;
        return t;
    }
    bool operator==(const TodoSelect &) const = default;

    // The eight offered tasks, none marked.
    static const QList<TodoSelect> &offered();

    // The task to create for `entry` when confirmed at `now`: dated on its next occurrence at or
    // after the current minute, at its time of day; nothing when its rule finds no date.
    static std::optional<Todo> taskFor(const TodoSelect &entry, const QDateTime &now);
};

} // namespace tarnwick
