/*
 * Expands the record macros that supply Tomato's out-of-line definitions from its field list.
 */
#include "core/model/Tomato.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(Tomato)
TARNWICK_RECORD_DEFINE_MAP_FORM(Tomato)
TARNWICK_RECORD_DEFINE_COPY(Tomato, TARNWICK_TOMATO_FIELDS)

} // namespace tarnwick
