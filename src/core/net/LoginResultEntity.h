#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of a sign-in reply ("/account/tempTokenLogin", "/account/verifyCode"). `type` 0 is an
// existing account, 1 a new registration. The token never appears in the text form.
// clang-format off
#define TARNWICK_LOGIN_RESULT_ENTITY_FIELDS(F)  \
    F(qint64,     type,         0)              \
    F(qint64,     userId,       0)              \
    F(SecretText, token,        {})             \
    F(QString,    username,     {})             \
    F(QString,    avatar,       {})             \
    F(bool,       isDonateUser, false)          \
    F(bool,       isSeedUser,   false)
// clang-format on

struct LoginResultEntity
{
    TARNWICK_LOGIN_RESULT_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(LoginResultEntity, TARNWICK_LOGIN_RESULT_ENTITY_FIELDS)
};

} // namespace tarnwick
