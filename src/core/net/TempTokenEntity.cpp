/*
 * Expands the reply-record definition macro for the one-time sign-in token.
 */
#include "core/net/TempTokenEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(TempTokenEntity)

} // namespace tarnwick
