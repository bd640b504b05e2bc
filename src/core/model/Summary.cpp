/*
 * Expands the record macros that supply Summary's out-of-line definitions from its field list.
 */
#include "core/model/Summary.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(Summary)
TARNWICK_RECORD_DEFINE_MAP_FORM(Summary)
TARNWICK_RECORD_DEFINE_COPY(Summary, TARNWICK_SUMMARY_FIELDS)

} // namespace tarnwick
