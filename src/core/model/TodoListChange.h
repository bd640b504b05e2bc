#pragma once

#include "core/model/TodoWithCategory.h"

#include <QList>
#include <QStringList>

namespace tarnwick {

// One answer of a live joined list that reads only what changed.
struct TodoListChange
{
    // True: `rows` is the whole list, in order. False: `rows` holds the rows new to the list or
    // changed since the answer before, and `order` every id of the list in its order; a row of
    // the list not in `rows` is as the answer before gave it.
    bool whole = true;
    QList<TodoWithCategory> rows;
    QStringList order;
};

} // namespace tarnwick
