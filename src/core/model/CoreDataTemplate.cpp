#include "core/model/CoreDataTemplate.h"

namespace tarnwick {

TARNWICK_RECORD_DEFINE(CoreDataTemplate)
TARNWICK_RECORD_DEFINE_MAP_FORM(CoreDataTemplate)
TARNWICK_RECORD_DEFINE_COPY(CoreDataTemplate, TARNWICK_CORE_DATA_TEMPLATE_FIELDS)

} // namespace tarnwick
