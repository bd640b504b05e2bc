#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/net/UserInfoEntity.h"

namespace tarnwick {

// The last profile the account page fetched, which the page watches. It outlives the page, so a
// later opening shows it at once until the new fetch replies; sign-out drops it, so the next
// user never sees the previous one's name or number.
class UserInfoPageData : public Notifier<UserInfoEntity>
{
public:
    UserInfoPageData();
    // The first value: the default avatar and nothing else.
    static UserInfoEntity initial();
    // Back to the first value (sign-out).
    void reset() { set(initial()); }
};

inline const Provider<UserInfoPageData> userInfoPageDataProvider { [](ProviderContainer &) {
    return std::make_unique<UserInfoPageData>();
} };

} // namespace tarnwick
