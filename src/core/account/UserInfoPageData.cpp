/*
 * Starts the profile as an entity with just the default avatar set, the value that reset also
 * restores.
 */
#include "core/account/UserInfoPageData.h"

#include "core/account/UserInfo.h"

namespace tarnwick {

UserInfoPageData::UserInfoPageData()
    : Notifier<UserInfoEntity>(initial())
{
}

UserInfoEntity UserInfoPageData::initial()
{
    UserInfoEntity entity;
    entity.avatar = UserInfo::defaultAvatarUrl();
    return entity;
}

} // namespace tarnwick
