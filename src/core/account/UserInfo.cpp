#include "core/account/UserInfo.h"

namespace tarnwick {

UserInfo UserInfo::load()
{
    UserInfo u;
    u.userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    u.token = SpUtil::getString(QStringLiteral("token"), QString());
    u.userName = SpUtil::getString(QStringLiteral("userName"), QString());
    u.avatar = SpUtil::getString(QStringLiteral("avatar"), QString());
    return u;
}

QCoro::Task<void> UserInfoNotifier::saveUserInfo(UserInfo info)
{
    set(info);
    co_await SpUtil::putInt(QStringLiteral("userId"), info.userId);
    co_await SpUtil::putString(QStringLiteral("token"), info.token);
    co_await SpUtil::putString(QStringLiteral("userName"), info.userName);
    co_await SpUtil::putString(QStringLiteral("avatar"), info.avatar);
}

} // namespace tarnwick
