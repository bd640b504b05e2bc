/*
 * Answers sign-in questions from two stores, the settings and TokenStore, and keeps no copy of
 * either here.
 */
#include "core/net/LoginCheckUtil.h"

#include "core/base/SpUtil.h"
#include "core/net/TokenStore.h"

namespace tarnwick {

qint64 LoginCheckUtil::getCurrentUserId()
{
    return SpUtil::getInt(QStringLiteral("userId"), -1);
}

bool LoginCheckUtil::isLogin()
{
    return getCurrentUserId() != -1 && !TokenStore::token().isEmpty();
}

} // namespace tarnwick
