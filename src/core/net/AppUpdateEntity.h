#pragma once

#include "core/model/ReplyRecord.h"

namespace tarnwick {

// The data of "/console/appUpdate/v1". The keys "lastestVersionName" and "lastestVersionCode" are
// spelled as the server sends them. The store flags are not read by the desktop build.
// clang-format off
#define TARNWICK_APP_UPDATE_ENTITY_FIELDS(F)  \
    F(QString, lastestVersionName, {})        \
    F(qint64,  lastestVersionCode, 0)         \
    F(QString, updateContent,      {})        \
    F(QString, downloadUrl,        {})        \
    F(bool,    huaweiValid,        false)     \
    F(bool,    honorValid,         false)     \
    F(bool,    miuiValid,          false)     \
    F(bool,    oppoValid,          false)     \
    F(bool,    vivoValid,          false)     \
    F(bool,    meizuValid,         false)     \
    F(bool,    isForce,            false)     \
    F(bool,    isBeta,             false)
// clang-format on

struct AppUpdateEntity
{
    TARNWICK_APP_UPDATE_ENTITY_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_REPLY_RECORD(AppUpdateEntity, TARNWICK_APP_UPDATE_ENTITY_FIELDS)
};

} // namespace tarnwick
