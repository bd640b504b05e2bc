#include "core/account/UserInfo.h"

#include "core/net/TokenStore.h"

namespace tarnwick {

UserInfo UserInfo::load()
{
    UserInfo u;
    u.userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    u.token = TokenStore::token();
    u.userName = SpUtil::getString(QStringLiteral("userName"), QString());
    u.avatar = SpUtil::getString(QStringLiteral("avatar"), QString());
    return u;
}

QCoro::Task<void> UserInfoNotifier::saveUserInfo(UserInfo info)
{
    set(info);
    co_await SpUtil::putInt(QStringLiteral("userId"), info.userId);
    // The token goes to the secret store, never into the plain settings file.
    co_await TokenStore::setToken(info.token);
    co_await SpUtil::putString(QStringLiteral("userName"), info.userName);
    co_await SpUtil::putString(QStringLiteral("avatar"), info.avatar);
}

} // namespace tarnwick
