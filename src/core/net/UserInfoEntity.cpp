/*
 * Expands the reply-record definition macro for the signed-in user's profile.
 */
#include "core/net/UserInfoEntity.h"

namespace tarnwick {

TARNWICK_REPLY_RECORD_DEFINE(UserInfoEntity)

} // namespace tarnwick
