/*
 * Tracks whether the server can be reached by probing its health address, at once on request and
 * then at a fixed interval. Every trigger ends in `probeNow`, which publishes a probing state,
 * awaits the probe under a time limit and publishes the outcome, with failures going through
 * `markFailure`. The `isProbing` flag keeps probes from overlapping. Since a probe can outlast a
 * reset, a disposal or the notifier itself, its result is checked against the epoch and the
 * disposed flag before it is used.
 */
#include "core/net/ServerConnectionNotifier.h"

#include "core/base/LogUtil.h"
#include "core/db/DbDamageEvents.h"
#include "core/net/AccountRefreshTrigger.h"
#include "core/net/DioManager.h"

#include <QMetaObject>
#include <QPointer>

namespace tarnwick {

QString serverConnectionStatusName(ServerConnectionStatus status)
{
    // There is no default case, so a compiler can warn when a new status has no name here.
    switch (status) {
    case ServerConnectionStatus::unknown:
        return QStringLiteral("ServerConnectionStatus.unknown");
    case ServerConnectionStatus::online:
        return QStringLiteral("ServerConnectionStatus.online");
    case ServerConnectionStatus::offline:
        return QStringLiteral("ServerConnectionStatus.offline");
    case ServerConnectionStatus::needsSync:
        return QStringLiteral("ServerConnectionStatus.needsSync");
    }
    return QString();
}

QCoro::Task<bool> ServerHealthService::probe(CancelToken cancel)
{
    DioManager::RequestArgs<QJsonObject> args;
    args.cancel = cancel;
    const BaseEntity<QJsonObject> reply = co_await DioManager::instance().request<QJsonObject>(
        ApiMethod::GET, QStringLiteral("/healthz"), args);
    LogUtil::d(QStringLiteral("healthz probe exit: code=%1, msg=%2").arg(reply.code).arg(reply.message));
    // Told of every reply code, not only of success, before the code is reduced to yes or no.
    noteSessionReply(reply.code);
    co_return reply.code == 200;
}

// An empty `probe` selects the real health request. The timer only gets its interval here; it
// starts with `startPeriodicProbe`.
ServerConnectionNotifier::ServerConnectionNotifier(Probe probe, qint64 timeoutMs)
    : m_probe(probe ? std::move(probe) : Probe(&ServerHealthService::probe))
    , m_timeoutMs(timeoutMs)
{
    m_timer.setInterval(kIntervalMs);
    // Nobody awaits the returned task: a QCoro task starts at once and runs on by itself, so
    // `probeNow` has to handle its own errors and the end of this object.
    QObject::connect(&m_timer, &ClockTimer::timeout, this, [this] { probeNow(); });
    // The probe only serves sync and the live connection, which stop with a damaged database.
    QObject::connect(&DbDamageEvents::instance(), &DbDamageEvents::damaged, this, [this] { dispose(); });
}

ServerConnectionNotifier::~ServerConnectionNotifier()
{
    dispose();
}

void ServerConnectionNotifier::scheduleServerConnectionProbe()
{
    LogUtil::d(QStringLiteral("server connection scheduleProbe"));
    // The timer's first tick comes a full interval later, hence the separate queued probe below.
    // If a probe is already running by then, the queued one returns at once.
    startPeriodicProbe();
    // Right after the current event-loop turn, not 25 s later.
    QMetaObject::invokeMethod(
        this, [this] { probeNow(); }, Qt::QueuedConnection);
}

void ServerConnectionNotifier::startPeriodicProbe()
{
    LogUtil::d(
        QStringLiteral("server connection startPeriodicProbe: timerActive=%1").arg(m_timer.isActive()));
    // A running timer is left as it is, and a disposed notifier does not start it again.
    if (!m_timer.isActive() && !m_disposed) {
        m_timer.start();
    }
}

void ServerConnectionNotifier::stopPeriodicProbe()
{
    LogUtil::d(QStringLiteral("server connection stopPeriodicProbe: timerActive=%1").arg(m_timer.isActive()));
    m_timer.stop();
}

QCoro::Task<void> ServerConnectionNotifier::probeNow()
{
    // Timer ticks and queued requests may meet a probe that is still waiting; they are dropped,
    // not queued up.
    if (m_disposed || value().isProbing) {
        co_return;
    }
    LogUtil::d(QStringLiteral("server connection probe start: status=")
        + serverConnectionStatusName(value().status));
    // Taken at the start, so the success and failure times are when the probe began, not when its
    // answer came.
    const qint64 probeAt = Clock::instance().nowMs();
    // Remembered so that a reset during the wait can be noticed afterwards.
    const quint64 epoch = m_epoch;
    ServerConnectionState probing = value();
    probing.isProbing = true;
    set(probing);

    // The time-out ends the wait and cancels the request itself, so a hung probe never keeps its
    // pool slot; a result that comes later is dropped.
    CancelToken cancel;
    auto timedOut = std::make_shared<bool>(false);
    ClockTimer timeout;
    timeout.setSingleShot(true);
    // The notifier may be destroyed while the probe is awaited, so both the handler and the code
    // after the wait check this pointer before touching members.
    QPointer<ServerConnectionNotifier> self(this);
    // The timer is its own context object, so the connection ends with this coroutine. The flag is
    // set before the request is cancelled, so that the code after the wait finds it set and does
    // not report a second failure.
    QObject::connect(&timeout, &ClockTimer::timeout, &timeout, [self, timedOut, cancel, probeAt, epoch] {
        *timedOut = true;
        if (self && !self->m_disposed && self->m_epoch == epoch) {
            LogUtil::e(QStringLiteral("server connection probe timeout: health probe timed out"));
            self->markFailure(probeAt, QStringLiteral("health probe timed out"), "probeNow.timeout");
        }
        cancel.cancel();
    });
    timeout.start(m_timeoutMs);
    bool ok = false;
    QString failure;
    try {
        // A thrown error becomes a text, which counts as a failed probe; if that text is empty,
        // `ok` is still false and the plain failure branch handles it.
        ok = co_await m_probe(cancel);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Belongs to the coroutine and not to the notifier, so it can be stopped before `self` is
    // checked.
    timeout.stop();
    // Past this check the notifier still exists and the result belongs to its current epoch, so
    // members may be used again.
    if (!self || self->m_disposed || self->m_epoch != epoch || *timedOut) {
        co_return;
    }
    if (!failure.isEmpty()) {
        LogUtil::e(QStringLiteral("server connection probe exception: ") + failure);
        markFailure(probeAt, failure, "probeNow.exception");
    } else {
        LogUtil::d(QStringLiteral("server connection probe result: ok=%1").arg(ok));
        if (ok) {
            // Read before the new state is published, as the log line needs the status it
            // replaces.
            const ServerConnectionStatus previous = value().status;
            set(ServerConnectionState {
                ServerConnectionStatus::online, probeAt, value().lastFailureAt, QString(), false });
            LogUtil::d(QStringLiteral("server connection state -> %1, previousStatus=%2, lastSuccessAt=%3")
                           .arg(serverConnectionStatusName(ServerConnectionStatus::online),
                               serverConnectionStatusName(previous))
                           .arg(probeAt));
        } else {
            markFailure(probeAt, QStringLiteral("health probe failed"), "probeNow.result_false");
        }
    }
    if (value().isProbing) {
        ServerConnectionState done = value();
        done.isProbing = false;
        set(done);
    }
}

void ServerConnectionNotifier::markFailure(qint64 probeAt, const QString &message, const char *source)
{
    // Copied first, because publishing the new state replaces the values that the log line below
    // still reports.
    const ServerConnectionState old = value();
    // One failure soon after a success does not show as offline. With a last success at 1000, a
    // probe begun at 1000 + kGraceMs stays online and one begun a millisecond later goes offline.
    // Without a success so far the time is 0 and there is no grace.
    const bool withinGrace = old.lastSuccessAt > 0 && probeAt - old.lastSuccessAt <= kGraceMs;
    const ServerConnectionStatus next
        = withinGrace ? ServerConnectionStatus::online : ServerConnectionStatus::offline;
    set(ServerConnectionState { next, old.lastSuccessAt, probeAt, message, false });
    LogUtil::w(QStringLiteral("server connection markFailure: source=%1, previousStatus=%2, nextStatus=%3, "
                              "withinGrace=%4, lastSuccessAt=%5, lastFailureAt=%6, message=%7")
                   .arg(QString::fromLatin1(source), serverConnectionStatusName(old.status),
                       serverConnectionStatusName(next),
                       withinGrace ? QStringLiteral("true") : QStringLiteral("false"))
                   .arg(old.lastSuccessAt)
                   .arg(probeAt)
                   .arg(message));
}

void ServerConnectionNotifier::reset()
{
    m_timer.stop();
    // Makes a probe that is still waiting drop its result, which would otherwise overwrite the
    // fresh state. The timer stays stopped until probing is started again.
    ++m_epoch;
    set(ServerConnectionState {});
    LogUtil::d(QStringLiteral("server connection reset -> ") + serverConnectionStatusName(value().status));
}

void ServerConnectionNotifier::dispose()
{
    // Set for good as far as `reset` is concerned, which does not clear it. A probe still waiting
    // is not cancelled here, but its result is ignored. Calling this twice does no harm, which the
    // destructor relies on.
    m_disposed = true;
    m_timer.stop();
}

void scheduleServerConnectionProbe()
{
    // Uses the notifier held by the global container, so callers need no reference to it.
    globalProviderContainer().read(serverConnectionProvider).scheduleServerConnectionProbe();
}

} // namespace tarnwick
