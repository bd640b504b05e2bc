/*
 * Expands only CoreDataQueryDTO's basic record definitions: no map form, no copy.
 */
#include "core/model/CoreDataQueryDTO.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(CoreDataQueryDTO)

} // namespace tarnwick
