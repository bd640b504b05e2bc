/*
 * Expands the reply-record definition macro for the temporary storage credentials.
 */
#include "core/net/TempCosCredentials.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(TempCosCredentials)

} // namespace tarnwick
