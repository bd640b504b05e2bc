#pragma once

#include "core/base/Clock.h"

#include <map>

namespace tarnwick {

// A clock that stands still until told to move. `advance` fires the due timers in order, each
// with "now" set to its own due time. Lives in the core library so that benchmarks and
// scripted scenarios can use it as well as tests.
class FakeClock final : public Clock
{
    Q_OBJECT
public:
    explicit FakeClock(qint64 startMs = 0);
    explicit FakeClock(const QDateTime &start)
        : FakeClock(start.toMSecsSinceEpoch())
    {
    }

    qint64 nowMs() const override { return m_now; }
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Jumps the wall clock without firing timers (the monotonic timers keep their deadlines
    // relative to the old time) and reports the jump.
    void jumpTo(qint64 ms);
    void jumpTo(const QDateTime &t) { jumpTo(t.toMSecsSinceEpoch()); }
    int pendingTimers() const { return static_cast<int>(m_timers.size()); }

private:
    struct Timer
    {
        TimerId id;
        QPointer<QObject> context;
        bool guarded;
        std::function<void()> fn;
    };
    qint64 m_now;
    qint64 m_monotonic = 0;
    TimerId m_nextId = 1;
    // Keyed by (monotonic due time, id): equal deadlines fire in scheduling order.
    std::map<std::pair<qint64, TimerId>, Timer> m_timers;
};

// Installs a FakeClock for the lifetime of the scope.
class ScopedFakeClock
{
public:
    explicit ScopedFakeClock(qint64 startMs = 0)
        : clock(startMs)
    {
        Clock::setInstance(&clock);
    }
    explicit ScopedFakeClock(const QDateTime &start)
        : clock(start)
    {
        Clock::setInstance(&clock);
    }
    ~ScopedFakeClock() { Clock::setInstance(nullptr); }
    ScopedFakeClock(const ScopedFakeClock &) = delete;
    ScopedFakeClock &operator=(const ScopedFakeClock &) = delete;
    FakeClock *operator->() { return &clock; }
    FakeClock clock;
};

} // namespace tarnwick
