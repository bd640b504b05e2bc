/*
 * Sends a user's waiting records to the server, one record type after another, and then lets the
 * conflict step run. push() goes ahead only with a network, a user id of at least 1 and a device
 * id; it puts the ids and a session capture into a Run, which uploadAllTypes() passes to the
 * engine for each type. That capture is asked again after waits, so an upload stops once its
 * session has ended. The sync state covers the upload alone and is ended before the conflict step.
 */
#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/base/SpUtil.h"
#include "core/db/TomatoDao.h"
#include "core/sync/SyncProvider.h"
#include "core/sync/SyncUploadEngine.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"

namespace tarnwick {

namespace {
// An empty result lets the upload go on. The case where both are bad is tested first, since either
// single test would also match it and name only half the problem: user id -1 with an empty device
// id gives the combined text.
QString pushPrerequisiteWarning(qint64 userId, const QString &deviceId)
{
    if (userId < 1 && deviceId.isEmpty()) {
        return QStringLiteral("账号状态和设备信息异常，暂时无法同步，请重新登录或重启应用后重试");
    }
    if (userId < 1) {
        return QStringLiteral("账号状态异常，暂时无法同步，请重新登录后重试");
    }
    if (deviceId.isEmpty()) {
        return QStringLiteral("设备信息异常，暂时无法同步，请重启应用后重试");
    }
    return {};
}

QString pushLogTime()
{
    return Clock::instance().now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Runs the steps of one upload; true when every record type was gone through.
QCoro::Task<bool> uploadAllTypes(SyncUploadEngine::Run *run)
{
    if (run->capture.shouldAbort()) {
        LogUtil::w(QStringLiteral("sync v2 mutate abort: session invalidated or logged out, userId=")
            + QString::number(run->userId));
        co_return false;
    }
    // Done before the loop, so that the reset is finished when the first type is uploaded.
    co_await SyncUploadEngine::resetRetryableConflicts(run->userId);
    // The session may have ended during the wait above, so the capture is asked again before
    // anything is sent.
    if (run->capture.shouldAbort()) {
        LogUtil::w(
            QStringLiteral(
                "sync v2 mutate abort after reset conflicts: session invalidated or logged out, userId=")
            + QString::number(run->userId));
        co_return false;
    }
    for (const SyncEntityDesc &desc : SyncEntityDesc::all()) {
        if (run->capture.shouldAbort()) {
            co_return false;
        }
        if (desc.entityType == QLatin1String("tomato")) {
            // Focus records stored before an account existed here (user -1) become the user's
            // when nobody else's are on this device; otherwise they would never be sent.
            QCoro::Task<int> repairing = TomatoDao::instance().repairLegacyUserIdIfSafe(run->userId);
            co_await repairing;
        }
        // An aborted type ends the whole upload: the types after it are not tried, and the false
        // result keeps push() from running the conflict step. Any other end moves on to the next
        // type.
        if (co_await SyncUploadEngine::uploadType(desc, run) == SyncUploadEngine::StepEnd::Aborted) {
            co_return false;
        }
    }
    co_return true;
}
} // namespace

QCoro::Task<void> SyncV2All::push()
{
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    QCoro::Task<bool> online = SyncV2All::_isNetworkAvailableForSync(QStringLiteral("push"));
    if (!co_await online) {
        co_return;
    }
    if (const QString warning = pushPrerequisiteWarning(userId, deviceId); !warning.isEmpty()) {
        SyncUploadEngine::maybeShowWarning(SyncUploadEngine::WarningKind::Prerequisite, warning);
        co_return;
    }
    SyncUploadEngine::Run run { userId, deviceId, SyncRunCapture::capture() };
    // Called only past the early returns, so a push that stops there does not take the request.
    run.userAsked = SyncV2All::takeUserAskedPush();
    LogUtil::d(QStringLiteral("sync v2 mutate start ") + pushLogTime());
    SyncProvider::startSyncState();
    bool completed = false;
    // An exception must also end the sync state, or it would stay started after a failed upload;
    // the exception then goes on to the caller.
    try {
        completed = co_await uploadAllTypes(&run);
    } catch (...) {
        SyncProvider::endSyncState();
        LogUtil::d(QStringLiteral("sync v2 mutate end ") + pushLogTime());
        throw;
    }
    SyncProvider::endSyncState();
    LogUtil::d(QStringLiteral("sync v2 mutate end ") + pushLogTime());
    // The conflict step never runs for a user who has signed out meanwhile.
    if (completed && !run.capture.shouldAbort()) {
        co_await SyncConflictStep::run(userId);
    }
}

} // namespace tarnwick
