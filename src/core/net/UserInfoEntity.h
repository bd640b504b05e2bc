#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of "/account/queryUserInfo/v1": the server's profile of the signed-in user. `gender`
// 0 unknown, 1 male, 2 female.
// clang-format off
#define TARNWICK_USER_INFO_ENTITY_FIELDS(F)  \
    F(QString, avatar,       {})             \
    F(QString, username,     {})             \
    F(qint64,  gender,       0)              \
    F(QString, mobileNumber, {})             \
    F(bool,    mobile,       false)          \
    F(bool,    qq,           false)          \
    F(bool,    wx,           false)          \
    F(bool,    apple,        false)          \
    F(bool,    huawei,       false)
// clang-format on

struct UserInfoEntity
{
    TARNWICK_USER_INFO_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(UserInfoEntity, TARNWICK_USER_INFO_ENTITY_FIELDS)
};

} // namespace tarnwick
