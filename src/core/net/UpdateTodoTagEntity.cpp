/*
 * Expands the record and map-form macros and turns a stored link into its upload payload.
 */
#include "core/net/UpdateTodoTagEntity.h"

#include "core/model/TodoTag.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(UpdateTodoTagEntity)
TARNWICK_RECORD_DEFINE_MAP_FORM(UpdateTodoTagEntity)

UpdateTodoTagEntity UpdateTodoTagEntity::fromTodoTag(const TodoTag &link)
{
    // Designated initializers must keep the order of the field list, so a field moved there moves
    // here too.
    return UpdateTodoTagEntity {
        .uuid = link.uuid,
        .todoTagsIndexId = link.todoTagIndexId,
        .todoIndexId = link.todoIndexId,
        .tagIndexId = link.tagIndexId,
        .version = link.version,
        .syncTime = link.syncTime,
        .syncState = link.syncState,
        .isServerLead = 0,
    };
}

} // namespace tarnwick
