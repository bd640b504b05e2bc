/*
 * Expands CategoryMember's record and map form definitions, without a copy part.
 */
#include "core/model/CategoryMember.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(CategoryMember)
TARNWICK_RECORD_DEFINE_MAP_FORM(CategoryMember)

} // namespace tarnwick
