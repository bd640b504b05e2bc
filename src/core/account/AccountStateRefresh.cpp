/*
 * Fetches the account's profile from the server and merges it into the stored user info, and gives
 * the shell this request and the expired-session logout as hooks.
 */
#include "core/account/AccountStateRefresh.h"

#include "core/account/UserInfo.h"
#include "core/net/DioManager.h"
#include "core/net/RefreshStateEntity.h"

namespace tarnwick {

QCoro::Task<std::optional<ApiFailure>> AccountStateRefresh::requestRefreshState()
{
    UserInfoNotifier &user = globalProviderContainer().read(userInfoProvider);
    // Remembered because the user can change during the await: a reply asked for by account 7 is
    // dropped once account 8 is signed in.
    const qint64 asked = user.value().userId;
    const auto reply = co_await DioManager::instance().request<RefreshStateEntity>(
        ApiMethod::GET, QStringLiteral("/account/refreshState"));
    if (!reply.isSuccess()) {
        co_return ApiFailure { reply.code, reply.message };
    }
    // Read again after the reply, so fields changed meanwhile are not overwritten with old values.
    UserInfo next = user.value();
    if (!next.isLogin() || next.userId != asked) {
        co_return std::nullopt;
    }
    const RefreshStateEntity &profile = *reply.data;
    next.username = profile.username;
    next.avatar = profile.avatar;
    next.isDonateUser = profile.isDonateUser;
    next.isSeedUser = profile.isSeedUser;
    next.extraMsg = profile.extraMsg;
    next.extraMsgColor = profile.extraMsgColor;
    co_await user.saveUserInfo(next);
    co_return std::nullopt;
}

void AccountStateRefresh::installShellHooks(ShellHooks &hooks)
{
    hooks.requestRefreshState = &AccountStateRefresh::requestRefreshState;
    hooks.logout = []() -> QCoro::Task<void> {
        co_await globalProviderContainer().read(userInfoProvider).logoutExpired();
    };
}

} // namespace tarnwick
