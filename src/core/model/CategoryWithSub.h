#pragma once

#include "core/model/CategoryEntity.h"

#include <QList>

namespace tarnwick {

// One node of the category tree as the tree query reads it: a category and its child categories
// that pass the same filters, in query order (empty for a category without such children). A
// snapshot: it does not follow later changes of the table. No map form and no value equality.
struct CategoryWithSub
{
    CategoryEntity category;
    QList<CategoryWithSub> subList = {};
};

} // namespace tarnwick
