#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

// The local user record, kept in the settings store under its field names. Only the fields the
// shell reads exist so far; the account area adds the rest.
struct UserInfo
{
    qint64 userId = -1;
    QString token;
    QString userName;
    QString avatar;

    bool isLogin() const { return userId != -1 && !token.isEmpty(); }
    bool operator==(const UserInfo &) const = default;

    static UserInfo load();
};

class UserInfoNotifier : public Notifier<UserInfo>
{
public:
    UserInfoNotifier()
        : Notifier<UserInfo>(UserInfo::load())
    {
    }
    // Makes `info` current and stores its fields.
    QCoro::Task<void> saveUserInfo(UserInfo info);
};

inline const Provider<UserInfoNotifier> userInfoProvider { [](ProviderContainer &) {
    return std::make_unique<UserInfoNotifier>();
} };

} // namespace tarnwick
