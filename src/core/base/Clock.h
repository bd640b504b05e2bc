#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>

namespace tarnwick {

// The one source of "now" and of timers. Production code never asks the system clock or starts
// a QTimer for timed behaviour directly: tests swap in a FakeClock and move time by hand.
class Clock : public QObject
{
    Q_OBJECT
public:
    using TimerId = quint64;

    // Epoch milliseconds (UTC).
    virtual qint64 nowMs() const = 0;
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
    QDate today() const { return now().date(); }

    // Calls `fn` once on the UI event loop after `delayMs`, unless cancelled first or `context`
    // (when given) is destroyed first. Ids are never reused.
    virtual TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;

    // The clock in use. The system clock unless a test installed another.
    static Clock &instance();
    // Installs `clock` (not owned); nullptr restores the system clock.
    static void setInstance(Clock *clock);

Q_SIGNALS:
    // The wall-clock time jumped (system sleep, a manual time change): anything that waits for a
    // calendar moment must look again.
    void jumped();

protected:
    using QObject::QObject;
};

// Real time: QTimer for timers; reports wall-clock jumps by comparing the wall clock with the
// monotonic clock every few seconds while anyone listens to `jumped`.
class SystemClock final : public Clock
{
    Q_OBJECT
public:
    SystemClock();
    ~SystemClock() override;
    qint64 nowMs() const override;
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override;
    void cancel(TimerId id) override;

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Awaitable pause of `ms` on the current clock: `co_await ClockDelay{500};`
struct ClockDelay
{
    qint64 ms = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        Clock::instance().schedule(ms, nullptr, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }
};

} // namespace tarnwick
