#pragma once

#include "core/me/CategorySelect.h"
#include "core/me/TodoSelect.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// Creates what the user marked on the welcome pages of categories and tasks, in list order.
// An offered category or task that already exists (alive, made by an earlier run of the welcome
// pages) is not created again, so a flow that is repeated — after an interrupted run, or by a
// second press before the page has gone — never doubles them. Calls run one after another.
class WelcomeSamples
{
public:
    static QCoro::Task<void> addCategories(QList<CategorySelect> entries);
    static QCoro::Task<void> addTasks(QList<TodoSelect> entries);

    // Whether a live category id was made for the offered `key`.
    static bool isSampleCategoryOf(const CategoryEntity &category, const QString &key);
    // Whether a live top-level task is the offered one (same title and repeat rule).
    static bool isSampleTaskOf(const Todo &todo, const TodoSelect &entry);
};

} // namespace tarnwick
