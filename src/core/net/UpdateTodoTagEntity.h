#pragma once

#include "core/model/Record.h"

namespace tarnwick {

struct TodoTag;

// The payload of an upload mutation of one task-tag link ("todo_tag"). Its map form keeps the key
// order the server expects: uuid, todoTagsIndexId, todoIndexId, tagIndexId, version, syncTime,
// syncState, isServerLead (always 0).
// clang-format off
#define TARNWICK_UPDATE_TODO_TAG_ENTITY_FIELDS(F)  \
    F(qint64,  uuid,            0)                 \
    F(QString, todoTagsIndexId, {})                \
    F(QString, todoIndexId,     {})                \
    F(QString, tagIndexId,      {})                \
    F(qint64,  version,         0)                 \
    F(qint64,  syncTime,        0)                 \
    F(qint64,  syncState,       0)                 \
    F(qint64,  isServerLead,    0)
// clang-format on

struct UpdateTodoTagEntity
{
    TARNWICK_UPDATE_TODO_TAG_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(UpdateTodoTagEntity, TARNWICK_UPDATE_TODO_TAG_ENTITY_FIELDS)
    TARNWICK_RECORD_MAP_FORM(UpdateTodoTagEntity)

    // The payload of a stored link.
    static UpdateTodoTagEntity fromTodoTag(const TodoTag &link);
};

} // namespace tarnwick
