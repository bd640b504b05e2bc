#include "core/sync/SyncV2All.h"

#include "core/base/ClockTimer.h"
#include "core/base/FunctionProxy.h"
#include "core/base/LogUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/DbDamageEvents.h"
#include "core/model/TodoTag.h"
#include "core/net/DioManager.h"
#include "core/net/LoginCheckUtil.h"
#include "core/net/UpdateTodoTagEntity.h"
#include "core/sync/TaskQueueUtils.h"
#include "core/sync/UnsentChanges.h"

#include <QStringList>

#include <algorithm>

namespace tarnwick {

namespace {
constexpr qint64 kFirstBackOffMs = 60 * 1000;
constexpr qint64 kLongestBackOffMs = 60 * 60 * 1000;

// A download that failed and is to be asked for again.
struct DownloadRetry
{
    bool due = false;
    bool force = false;
    int failures = 0;
};

struct SyncScheduleState
{
    TaskQueueUtils queue;
    bool pushRequestedWhileBusy = false;
    // The user asked for sync (the sync button): the next upload run is theirs.
    bool userAskedPush = false;
    bool pendingMemberCursorReset = false;
    DownloadRetry downloadRetry;
    // Never destroyed: it may fire while the process ends.
    ClockTimer *downloadBackOff = nullptr;
    SyncV2All::PullJob pullJob;
    SyncV2All::PushJob pushJob;
    std::function<void()> pushObserver;
    std::function<void(SyncPullRequest)> pullObserver;
};

QCoro::Task<void> queueRememberedPush();
QCoro::Task<void> uploadWhatWaits();
void askForFailedDownload();
void stopForDamage();

SyncScheduleState &syncSchedule()
{
    static SyncScheduleState state;
    static const bool installed = [] {
        state.queue.setAfterEachJob(&queueRememberedPush);
        state.downloadBackOff = new ClockTimer();
        state.downloadBackOff->setSingleShot(true);
        QObject::connect(
            state.downloadBackOff, &ClockTimer::timeout, state.downloadBackOff, &askForFailedDownload);
        DioManager::setServerRegainedHandler([] {
            askForFailedDownload();
            uploadWhatWaits();
        });
        QObject::connect(&DbDamageEvents::instance(), &DbDamageEvents::damaged, &DbDamageEvents::instance(),
            &stopForDamage);
        return true;
    }();
    Q_UNUSED(installed);
    return state;
}

// A database file found damaged while running: no sync work starts from then on (the data it
// would read or write is gone from under it), the running run stops at its next check
// (SyncRunCapture) and the jobs waiting are forgotten. The application starts again once the
// user has kept the file aside.
bool stoppedByDamage()
{
    return DBHelper::damage().has_value();
}

void forgetFailedDownload()
{
    SyncScheduleState &state = syncSchedule();
    state.downloadRetry = {};
    state.downloadBackOff->stop();
}

void stopForDamage()
{
    LogUtil::w(QStringLiteral("sync v2 stopped: the database file is damaged"));
    SyncScheduleState &state = syncSchedule();
    state.queue.reset();
    state.pushRequestedWhileBusy = false;
    state.userAskedPush = false;
    state.pendingMemberCursorReset = false;
    forgetFailedDownload();
}

QCoro::Task<void> runPushJob()
{
    SyncScheduleState &state = syncSchedule();
    if (stoppedByDamage()) {
        co_return;
    }
    if (state.pushJob) {
        SyncV2All::PushJob job = state.pushJob;
        QCoro::Task<void> running = job();
        co_await running;
        co_return;
    }
    QCoro::Task<void> running = SyncV2All::push();
    co_await running;
}

QCoro::Task<void> runPullJob(bool force)
{
    SyncV2All::PullJob job = syncSchedule().pullJob;
    if (stoppedByDamage()) {
        co_return;
    }
    if (!job) {
        LogUtil::d(QStringLiteral("sync v2 pull skipped: no download run installed"));
        co_return;
    }
    QCoro::Task<void> running = job(force);
    co_await running;
}

void queuePush()
{
    syncSchedule().queue.addTask(&runPushJob);
}

// Fires 1000 ms after the last upload request of a burst.
void startPushDebounce()
{
    SyncScheduleState &state = syncSchedule();
    if (state.queue.isRunning()) {
        state.pushRequestedWhileBusy = true;
        return;
    }
    state.pushRequestedWhileBusy = false;
    queuePush();
}

void startPullDebounce()
{
    syncSchedule().queue.addTask([] { return runPullJob(false); });
}

void startForcePullDebounce()
{
    syncSchedule().queue.addTask([] { return runPullJob(true); });
}

// After each job: an upload remembered while the job ran (or while offline) is queued now, if
// the user is still signed in and the network is there; offline it stays remembered.
QCoro::Task<void> queueRememberedPush()
{
    if (!syncSchedule().pushRequestedWhileBusy) {
        co_return;
    }
    if (!LoginCheckUtil::isLogin() || stoppedByDamage()) {
        syncSchedule().pushRequestedWhileBusy = false;
        co_return;
    }
    QCoro::Task<bool> check = SyncV2All::_isNetworkAvailableForSync(QStringLiteral("push"));
    if (!co_await check || !syncSchedule().pushRequestedWhileBusy) {
        co_return;
    }
    syncSchedule().pushRequestedWhileBusy = false;
    queuePush();
}

QCoro::Task<void> requestPush()
{
    if (!LoginCheckUtil::isLogin() || stoppedByDamage()) {
        co_return;
    }
    QCoro::Task<bool> check = SyncV2All::_isNetworkAvailableForSync(QStringLiteral("push"));
    if (!co_await check) {
        // Kept: queued at the end of the next run or with the next request that finds the network.
        syncSchedule().pushRequestedWhileBusy = true;
        co_return;
    }
    FunctionExtension::debounce (&startPushDebounce)();
}

// A failed download is asked for again: its back-off has passed, or the server answers again.
// It stays due until a download reaches the end, so a request dropped here (offline, signed out)
// comes back with the next trigger.
void askForFailedDownload()
{
    const DownloadRetry retry = syncSchedule().downloadRetry;
    if (!retry.due || stoppedByDamage()) {
        return;
    }
    LogUtil::d(QStringLiteral("sync v2 pull requested again: the last download failed, force=")
        + (retry.force ? QStringLiteral("true") : QStringLiteral("false")));
    SyncV2All::startPullTask({ .force = retry.force });
}

// The server answers again after requests to it failed (a short outage, the live connection
// back): what waits for upload goes now rather than with the next edit or sync.
QCoro::Task<void> uploadWhatWaits()
{
    if (!LoginCheckUtil::isLogin() || stoppedByDamage()) {
        co_return;
    }
    bool waits = false;
    try {
        QCoro::Task<bool> asking = UnsentChanges::any(LoginCheckUtil::getCurrentUserId());
        waits = co_await asking;
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("sync v2 unsent check failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (waits) {
        LogUtil::d(QStringLiteral("sync v2 push requested: the server answers again"));
        SyncV2All::startPushTask();
    }
}
} // namespace

qint64 SyncV2All::retryBackOffMs(int failures)
{
    return std::min(kLongestBackOffMs, kFirstBackOffMs << std::clamp(failures - 1, 0, 10));
}

void SyncV2All::noteDownloadEnded(PullRequest ran, bool failed)
{
    SyncScheduleState &state = syncSchedule();
    DownloadRetry &retry = state.downloadRetry;
    if (!failed) {
        // A plain download does not bring what a forced one was for (rows the server holds
        // unchanged since the cursors).
        if (retry.due && retry.force && !ran.force) {
            return;
        }
        forgetFailedDownload();
        return;
    }
    retry.due = true;
    retry.force = retry.force || ran.force;
    retry.failures += 1;
    const qint64 wait = retryBackOffMs(retry.failures);
    state.downloadBackOff->start(wait);
    LogUtil::d(QStringLiteral("sync v2 pull will be tried again when the server answers again, or in %1 ms")
                   .arg(wait));
}

void SyncV2All::startPushTask()
{
    if (const auto &observer = syncSchedule().pushObserver) {
        observer();
    }
    requestPush();
}

void SyncV2All::startUserPushTask()
{
    // Remembered until an upload run starts: the request may wait for a running download, for
    // the network or for its debounce, and merges with the automatic requests of that while.
    if (LoginCheckUtil::isLogin()) {
        syncSchedule().userAskedPush = true;
    }
    startPushTask();
}

bool SyncV2All::takeUserAskedPush()
{
    return std::exchange(syncSchedule().userAskedPush, false);
}

QCoro::Task<void> SyncV2All::startPullTask(PullRequest request)
{
    if (const auto &observer = syncSchedule().pullObserver) {
        observer(request);
    }
    if (!LoginCheckUtil::isLogin() || stoppedByDamage()) {
        co_return;
    }
    if (request.resetCategoryMemberCursorOnce) {
        syncSchedule().pendingMemberCursorReset = true;
    }
    QCoro::Task<bool> check = _isNetworkAvailableForSync(QStringLiteral("pull"));
    if (!co_await check) {
        co_return;
    }
    if (request.force) {
        FunctionExtension::debounce (&startForcePullDebounce)();
    } else {
        FunctionExtension::debounce (&startPullDebounce)();
    }
    // An upload kept while offline goes with the first request that finds the network; its
    // debounce starts after the download's, so it runs after the download.
    if (syncSchedule().pushRequestedWhileBusy && !syncSchedule().queue.isRunning()) {
        syncSchedule().pushRequestedWhileBusy = false;
        FunctionExtension::debounce (&startPushDebounce)();
    }
}

QCoro::Task<bool> SyncV2All::_isNetworkAvailableForSync(QString label)
{
    QCoro::Task<bool> check = DioManager::instance().isConnectedNetwork();
    const bool connected = co_await check;
    if (!connected) {
        LogUtil::d(QStringLiteral("sync v2 ") + label + QStringLiteral(" skipped: connectivity=false"));
    }
    co_return connected;
}

void SyncV2All::queuePushNow(std::function<void()> done)
{
    if (!LoginCheckUtil::isLogin() || stoppedByDamage()) {
        if (done) {
            done();
        }
        return;
    }
    syncSchedule().queue.addTask(&runPushJob, [done](const QString &) {
        if (done) {
            done();
        }
    });
}

TaskQueueUtils &SyncV2All::syncQueue()
{
    return syncSchedule().queue;
}

bool SyncV2All::pushRequestedWhileBusy()
{
    return syncSchedule().pushRequestedWhileBusy;
}

bool SyncV2All::takePendingMemberCursorReset()
{
    return std::exchange(syncSchedule().pendingMemberCursorReset, false);
}

void SyncV2All::setPullJob(PullJob job)
{
    syncSchedule().pullJob = std::move(job);
}

void SyncV2All::setPushJob(PushJob job)
{
    syncSchedule().pushJob = std::move(job);
}

void SyncV2All::setPushRequestObserver(std::function<void()> observer)
{
    syncSchedule().pushObserver = std::move(observer);
}

void SyncV2All::setPullRequestObserver(std::function<void(PullRequest)> observer)
{
    syncSchedule().pullObserver = std::move(observer);
}

void SyncV2All::resetSchedulerForTests()
{
    SyncScheduleState &state = syncSchedule();
    state.queue.reset();
    state.pushRequestedWhileBusy = false;
    state.userAskedPush = false;
    state.pendingMemberCursorReset = false;
    forgetFailedDownload();
    state.pullJob = {};
    state.pushJob = {};
    state.pushObserver = {};
    state.pullObserver = {};
}

QJsonObject SyncV2All::buildTodoTagMutationPayload(const TodoTag &link)
{
    return UpdateTodoTagEntity::fromTodoTag(link).toJson().toJsonObject();
}

QString SyncV2All::_inferEntityIdFromMutationId(const QString &entityType, const QString &mutationId)
{
    if (mutationId.isEmpty()) {
        return {};
    }
    // Record ids hold no colons, so every part is found by counting from the end.
    const QStringList parts = mutationId.split(QLatin1Char(':'));
    const qsizetype n = parts.size();
    if (n < 4) {
        return {};
    }
    const auto isAction = [](const QString &word) {
        return word == QLatin1String("upsert") || word == QLatin1String("delete");
    };
    const auto idIf = [&](qsizetype typeAt, qsizetype idAt) {
        return parts.at(typeAt) == entityType ? parts.at(idAt) : QString();
    };
    if (n >= 7 && parts.at(n - 6) == QLatin1String("resolve")) {
        return idIf(n - 4, n - 3);
    }
    if (n >= 8 && parts.at(n - 7) == QLatin1String("resolve")) {
        return idIf(n - 5, n - 4);
    }
    if (n >= 6 && parts.at(n - 4) == entityType) {
        return parts.at(n - 3);
    }
    if (n >= 7 && parts.at(n - 5) == entityType) {
        return parts.at(n - 4);
    }
    if (n >= 5 && isAction(parts.at(n - 2))) {
        return idIf(n - 4, n - 3);
    }
    if (n >= 6 && isAction(parts.at(n - 3))) {
        return idIf(n - 5, n - 4);
    }
    return idIf(n - 3, n - 2);
}

} // namespace tarnwick
