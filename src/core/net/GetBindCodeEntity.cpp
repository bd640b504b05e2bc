/*
 * Expands the defining macro for the bind code's record.
 */
#include "core/net/GetBindCodeEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(GetBindCodeEntity)

} // namespace tarnwick
