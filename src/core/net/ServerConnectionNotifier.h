#pragma once

#include "core/base/ClockTimer.h"
#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/net/CancelToken.h"
#include "core/net/ServerConnectionState.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tarnwick {

// Asks the server's health path.
class ServerHealthService
{
public:
    // True exactly when GET "/healthz" answers with code 200. `cancel` aborts the request and
    // frees its pool slot.
    static QCoro::Task<bool> probe(CancelToken cancel);
};

// Keeps the server connection state: probes every 25 s while a user is signed in, each probe
// cut off after 10 s. A failure within 30 s of the last success keeps the status online.
class ServerConnectionNotifier : public Notifier<ServerConnectionState>
{
public:
    using Probe = std::function<QCoro::Task<bool>(CancelToken)>;
    static constexpr qint64 kIntervalMs = 25000;
    static constexpr qint64 kTimeoutMs = 10000;
    static constexpr qint64 kGraceMs = 30000;

    // `probe` defaults to ServerHealthService::probe.
    explicit ServerConnectionNotifier(Probe probe = {}, qint64 timeoutMs = kTimeoutMs);
    ~ServerConnectionNotifier() override;

    // Starts the periodic probe and probes once right after the current event-loop turn.
    void scheduleServerConnectionProbe();
    // Starts the 25 s timer unless it runs (the first tick 25 s from now).
    void startPeriodicProbe();
    void stopPeriodicProbe();
    bool isPeriodicProbeActive() const { return m_timer.isActive(); }
    // One probe; nothing while one runs or after dispose.
    QCoro::Task<void> probeNow();
    // Stops probing and returns to the initial state (sign-out).
    void reset();
    // Stops for good.
    void dispose();

private:
    void markFailure(qint64 probeAt, const QString &message, const char *source);

    Probe m_probe;
    qint64 m_timeoutMs;
    ClockTimer m_timer;
    bool m_disposed = false;
    // Bumped by reset, so a probe that was running then does not write its result afterwards.
    quint64 m_epoch = 0;
};

inline const Provider<ServerConnectionNotifier> serverConnectionProvider { [](ProviderContainer &) {
    return std::make_unique<ServerConnectionNotifier>();
} };

// The workspace's call at sign-in, first build and resume.
void scheduleServerConnectionProbe();

} // namespace tarnwick
