/*
 * Expands the record macro that accompanies the reply record declared in the header.
 */
#include "core/net/AppUpdateEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(AppUpdateEntity)

} // namespace tarnwick
