#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// Temporary object-storage credentials. None of the three ever appears in a text form or a log.
// clang-format off
#define TARNWICK_TEMP_COS_CREDENTIALS_FIELDS(F)  \
    F(SecretText, sessionToken, {})              \
    F(SecretText, tmpSecretId,  {})              \
    F(SecretText, tmpSecretKey, {})
// clang-format on

struct TempCosCredentials
{
    TARNWICK_TEMP_COS_CREDENTIALS_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(TempCosCredentials, TARNWICK_TEMP_COS_CREDENTIALS_FIELDS)
};

} // namespace tarnwick
