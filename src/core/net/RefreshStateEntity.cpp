/*
 * Expands the defining macro for the refreshed user state's record.
 */
#include "core/net/RefreshStateEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(RefreshStateEntity)

} // namespace tarnwick
