#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of "/console/getBindCode": the code that binds the account to the reminder channel.
// clang-format off
#define TARNWICK_GET_BIND_CODE_ENTITY_FIELDS(F)  \
    F(QString, userBindId, {})
// clang-format on

struct GetBindCodeEntity
{
    TARNWICK_GET_BIND_CODE_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(GetBindCodeEntity, TARNWICK_GET_BIND_CODE_ENTITY_FIELDS)
};

} // namespace tarnwick
