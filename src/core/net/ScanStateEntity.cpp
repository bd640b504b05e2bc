/*
 * Expands the defining macro for the scan state's record.
 */
#include "core/net/ScanStateEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(ScanStateEntity)

} // namespace tarnwick
