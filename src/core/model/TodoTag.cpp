#include "core/model/TodoTag.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(TodoTag)
TARNWICK_RECORD_DEFINE_MAP_FORM(TodoTag)
TARNWICK_RECORD_DEFINE_COPY(TodoTag, TARNWICK_TODO_TAG_FIELDS)

} // namespace tarnwick
