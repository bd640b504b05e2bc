#pragma once

#include "core/db/SqlBuilder.h"
#include "core/model/CoreDataQueryDTO.h"

namespace tarnwick {

// Turns a task filter into the WHERE and ORDER BY of the task list statements: the plain list
// over table Todo and the joined list, whose task columns carry the prefix "t.". Every value is
// an argument; the texts name only columns.
class TodoQueryBuilder
{
public:
    enum class Form { Plain, Joined };

    // The conditions and their arguments, in the order of their "?" marks. Empty (no condition
    // at all, not even the account) when the filter asks for a search without text: such a
    // query yields no rows and runs no statement.
    static std::optional<SqlWhere> where(const CoreDataQueryDTO &query, Form form);
    // One integer column of the order and its direction.
    struct OrderTerm
    {
        const char *column;
        bool descending;
    };
    // "top" descending, the terms of the keys asked for in their fixed order, "id" descending:
    // as the id is unique, the order is total.
    static QList<OrderTerm> orderTerms(const QList<CoreDataOrderType> &keys);
    // The same as ORDER BY text: "top DESC, …, id DESC".
    static QString orderBy(const QList<CoreDataOrderType> &keys);
};

} // namespace tarnwick
