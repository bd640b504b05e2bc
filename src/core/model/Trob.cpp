/*
 * Expands the record macros that supply Trob's out-of-line definitions from its field list.
 */
#include "core/model/Trob.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(Trob)
TARNWICK_RECORD_DEFINE_MAP_FORM(Trob)
TARNWICK_RECORD_DEFINE_COPY(Trob, TARNWICK_TROB_FIELDS)

} // namespace tarnwick
