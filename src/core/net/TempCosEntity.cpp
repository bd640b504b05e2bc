/*
 * Expands the reply-record definition macro for the credentials with their validity.
 */
#include "core/net/TempCosEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(TempCosEntity)

} // namespace tarnwick
