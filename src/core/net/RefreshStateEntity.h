#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of "/account/refreshState", with which the workspace renews the user record (the token
// stays as it is).
// clang-format off
#define TARNWICK_REFRESH_STATE_ENTITY_FIELDS(F)  \
    F(qint64,  userId,        0)                 \
    F(QString, username,      {})                \
    F(QString, avatar,        {})                \
    F(QString, extraMsg,      {})                \
    F(QString, extraMsgColor, {})                \
    F(bool,    isSeedUser,    false)             \
    F(bool,    isDonateUser,  false)
// clang-format on

struct RefreshStateEntity
{
    TARNWICK_REFRESH_STATE_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(RefreshStateEntity, TARNWICK_REFRESH_STATE_ENTITY_FIELDS)
};

} // namespace tarnwick
