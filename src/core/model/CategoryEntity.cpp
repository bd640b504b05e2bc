/*
 * Expands the macros for CategoryEntity's out-of-line record, map form and copy definitions.
 */
#include "core/model/CategoryEntity.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(CategoryEntity)
TARNWICK_RECORD_DEFINE_MAP_FORM(CategoryEntity)
TARNWICK_RECORD_DEFINE_COPY(CategoryEntity, TARNWICK_CATEGORY_ENTITY_FIELDS)

} // namespace tarnwick
