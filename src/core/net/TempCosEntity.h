#pragma once

#include "core/model/ReplyRecord.h"
#include "core/net/TempCosCredentials.h"

namespace tarnwick {

// The data of "/other/getCosInfoSubImage/v1" and "/other/getCosInfo/v1": temporary storage
// credentials and their validity (epoch seconds).
// clang-format off
#define TARNWICK_TEMP_COS_ENTITY_FIELDS(F)  \
    F(qint64,             expiredTime, 0)   \
    F(QString,            expiration,  {})  \
    F(TempCosCredentials, credentials, {})  \
    F(QString,            requestId,   {})  \
    F(qint64,             startTime,   0)
// clang-format on

struct TempCosEntity
{
    TARNWICK_TEMP_COS_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(TempCosEntity, TARNWICK_TEMP_COS_ENTITY_FIELDS)
};

} // namespace tarnwick
