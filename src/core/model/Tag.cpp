/*
 * Expands the record macros that supply Tag's out-of-line definitions from its field list.
 */
#include "core/model/Tag.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(Tag)
TARNWICK_RECORD_DEFINE_MAP_FORM(Tag)
TARNWICK_RECORD_DEFINE_COPY(Tag, TARNWICK_TAG_FIELDS)

} // namespace tarnwick
