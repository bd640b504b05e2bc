#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of "/account/pcGetTempToken": the one-time token the sign-in QR code carries.
// clang-format off
#define TARNWICK_TEMP_TOKEN_ENTITY_FIELDS(F)  \
    F(QString, tempToken, {})
// clang-format on

struct TempTokenEntity
{
    TARNWICK_TEMP_TOKEN_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(TempTokenEntity, TARNWICK_TEMP_TOKEN_ENTITY_FIELDS)
};

} // namespace tarnwick
