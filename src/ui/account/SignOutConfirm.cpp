#include "ui/account/SignOutConfirm.h"

#include "core/account/SignOutUpload.h"
#include "core/account/UserDataReset.h"
#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/toolkit/LoadingScope.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/DialogUtil.h"

#include <QPointer>

#include <exception>

namespace tarnwick {

QString SignOutConfirm::confirmText(qint64 unsent)
{
    if (unsent <= 0) {
        return QStringLiteral(
            "清单、日程等数据均与账号绑定，在您退出登录后，这些数据将被从本机中删除，但它们仍被记录在"
            "云端，等待您下次登录此账号时自动恢复到本地。");
    }
    return QStringLiteral("本机还有 %1 条更改尚未同步到云端。退出登录后，本机的清单、日程等数据将被删除，"
                          "这 %1 条未同步的更改将会丢失，无法恢复。")
        .arg(unsent);
}

QCoro::Task<void> SignOutConfirm::confirmAndLogout(QWidget *context, std::function<void()> beforeSignOut)
{
    QPointer<QWidget> guard(context);
    const qint64 userId = globalProviderContainer().read(userInfoProvider).value().userId;
    QCoro::Task<bool> pendingCheck = SignOutUpload::hasPending(userId);
    if (co_await pendingCheck) {
        // One upload first, so that only what could not be sent is counted and lost. It is
        // bounded in time and never waits behind a question of the upload (a conflict).
        LoadingScope loading(QStringLiteral("正在上传未同步的更改..."));
        QCoro::Task<SignOutUploadOutcome> upload = SignOutUpload::run(userId);
        co_await upload;
    }
    if (!guard) {
        co_return;
    }
    qint64 unsent = 0;
    bool counted = true;
    try {
        QCoro::Task<qint64> count = UserDataReset::countUnsentChanges(userId);
        unsent = co_await count;
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("counting unsent changes failed: ") + QString::fromUtf8(e.what()));
        counted = false;
    }
    if (!guard) {
        co_return;
    }
    if (!counted) {
        // Without the count the user cannot know what would be lost: nothing is deleted.
        ToastUtil::showError(QStringLiteral("无法确认本机未同步的更改，已取消退出登录"));
        co_return;
    }
    SimpleDialogOptions options;
    options.okText = QStringLiteral("确定");
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = unsent > 0;
    options.onOk = [beforeSignOut] {
        if (beforeSignOut) {
            beforeSignOut();
        }
        globalProviderContainer().read(userInfoProvider).logout();
    };
    DialogUtil::showSimpleDialog(guard, confirmText(unsent), QStringLiteral("退出登录"), options);
}

} // namespace tarnwick
