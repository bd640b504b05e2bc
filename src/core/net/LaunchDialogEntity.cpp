/*
 * Expands the defining macro for the start-up announcement's record.
 */
#include "core/net/LaunchDialogEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(LaunchDialogEntity)

} // namespace tarnwick
