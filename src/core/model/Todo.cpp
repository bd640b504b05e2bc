#include "core/model/Todo.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(Todo)
TARNWICK_RECORD_DEFINE_MAP_FORM(Todo)
TARNWICK_RECORD_DEFINE_COPY(Todo, TARNWICK_TODO_FIELDS)

} // namespace tarnwick
