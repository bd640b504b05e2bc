/*
 * Finishes an accepted sign-in in a fixed order: a running sign-out ends, rows left by an expired
 * session are settled, and only then is the user published and synced. The link to sign-out is the
 * kept user id, which an expired session stores when it leaves unsent rows behind. A failed
 * removal of those rows ends the sequence before anything is saved.
 */
#include "core/account/SignInCompletion.h"

#include "core/account/UserDataReset.h"
#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/db/DataMigrationUtil.h"
#include "core/me/WelcomeState.h"
#include "core/sync/SyncAll.h"
#include "core/toolkit/ToastUtil.h"

#include <exception>

namespace tarnwick {

namespace {
// Rows an expired session kept belong to their account alone: another account's sign-in
// removes them (with their unsent count shown) before anything is handed over.
QCoro::Task<bool> settleKeptRows(qint64 newUserId)
{
    const qint64 kept = UserInfoNotifier::keptUserId();
    if (kept == -1) {
        co_return true;
    }
    // The same account gets its rows back: with 42 kept and 42 signing in, the removal is skipped
    // and only the mark is cleared.
    if (kept != newUserId) {
        try {
            QCoro::Task<qint64> count = UserDataReset::countUnsentChanges(kept);
            const qint64 unsent = co_await count;
            QCoro::Task<void> remove = UserDataReset::removeUserRows(kept);
            co_await remove;
            QCoro::Task<bool> cursors = UserDataReset::resetDownloadCursors();
            co_await cursors;
            if (unsent > 0) {
                ToastUtil::showWarning(
                    QStringLiteral("已切换账号，上一个账号未同步的 %1 条更改已从本机清除").arg(unsent));
            }
        } catch (const std::exception &e) {
            LogUtil::e(QStringLiteral("removing the kept rows failed: ") + QString::fromUtf8(e.what()));
            ToastUtil::showError(QStringLiteral("登录失败：无法清除上一个账号保留在本机的数据：")
                + QString::fromUtf8(e.what()));
            // The mark is still set at this point, so the next sign-in finds it and tries the
            // removal again.
            co_return false;
        }
    }
    QCoro::Task<bool> unmarked = UserInfoNotifier::setKeptUserId(-1);
    co_await unmarked;
    co_return true;
}
} // namespace

QCoro::Task<bool> SignInCompletion::complete(LoginResultEntity reply, Options options)
{
    auto &c = globalProviderContainer();
    UserInfoNotifier &user = c.read(userInfoProvider);
    // The sign-out must end first: it may still set the kept mark read next, and it stores a
    // signed-out record that would overwrite the new user.
    co_await user.waitLogoutComplete();
    const bool settled = co_await settleKeptRows(reply.userId);
    ToastUtil::dismiss();
    if (!settled) {
        co_return false;
    }
    ToastUtil::showSuccess(options.toast);
    if (options.markWelcomePages) {
        auto &welcome = c.read(welcomeStateProvider);
        welcome.setPageDone(7);
        welcome.setPageDone(8);
    }
    UserInfo info;
    info.userId = reply.userId;
    info.username = reply.username;
    info.avatar = reply.avatar;
    info.isDonateUser = reply.isDonateUser;
    info.isSeedUser = reply.isSeedUser;
    info.token = reply.token.value();
    // Awaited to the end so that the user id and token are written before the migration and the
    // first sync start.
    co_await user.saveUserInfo(info);
    co_await DataMigrationUtil::migrateLocalDataToUser();
    QCoro::Task<void> firstSync = SyncAll::doAllWork();
    co_await firstSync;
    co_return true;
}

} // namespace tarnwick
