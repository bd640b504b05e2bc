/*
 * Expands the defining macro for the sign-in reply's record.
 */
#include "core/net/LoginResultEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(LoginResultEntity)

} // namespace tarnwick
