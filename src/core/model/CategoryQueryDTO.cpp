/*
 * Expands CategoryQueryDTO's record and copy definitions, without a map form.
 */
#include "core/model/CategoryQueryDTO.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(CategoryQueryDTO)
TARNWICK_RECORD_DEFINE_COPY(CategoryQueryDTO, TARNWICK_CATEGORY_QUERY_DTO_FIELDS)

} // namespace tarnwick
