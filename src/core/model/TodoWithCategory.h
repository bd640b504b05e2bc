#pragma once

#include "core/model/CategoryEntity.h"
#include "core/model/Tag.h"
#include "core/model/Todo.h"
#include "core/model/Trob.h"

#include <QList>

#include <optional>

namespace tarnwick {

// A task with what list rows and detail pages show beside it, as the joined task queries build it.
// The category, tags and mark are partial records: they carry only the columns the query selects,
// the other fields hold their defaults; read the full record by its text id when it is needed.
//
// Not a value record: it has no map form and no equality of its own (each query result is new to
// its listeners). The four record fields are fixed when it is built; only the joined list query
// sets `hasLiveSubTodos` afterwards.
struct TodoWithCategory
{
    Todo todo;
    // None for the inbox or a category the query did not join.
    std::optional<CategoryEntity> category = std::nullopt;
    // None or empty for a task without tags, depending on the query.
    std::optional<QList<Tag>> tagList = std::nullopt;
    // The task's live key-task mark, none when it has none.
    std::optional<Trob> trob = std::nullopt;
    // Another live task of the same account names this one as its parent.
    bool hasLiveSubTodos = false;

    // "TodoWithCategory{todo: Todo(...), category: ..., tagList: [...], trob: ...}"; an absent part
    // prints "null"; the flag is not printed.
    QString toString() const;
};

} // namespace tarnwick

// Its parts are Qt strings and lists, integers and optionals of those, none pointing into itself:
// a list of them may regrow by moving bytes, so a long task list grows without copying each row.
Q_DECLARE_TYPEINFO(tarnwick::TodoWithCategory, Q_RELOCATABLE_TYPE);
