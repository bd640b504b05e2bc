#include "FastAnimations.h"

#include "core/base/Clock.h"

#include <QAbstractAnimation>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimerEvent>

namespace tarnwick::shots {

namespace {
// Hands Qt's animations a clock that runs `factor` times faster than real time, advancing them
// about once per frame while any runs.
class FastAnimationDriver : public QAnimationDriver
{
public:
    FastAnimationDriver(double factor, QObject *parent)
        : QAnimationDriver(parent)
        , m_factor(factor)
    {
        m_clock.start();
    }

    qint64 elapsed() const override { return qint64(double(m_clock.elapsed()) * m_factor); }

protected:
    void start() override
    {
        m_frames.start(16, Qt::PreciseTimer, this);
        QAnimationDriver::start();
    }
    void stop() override
    {
        m_frames.stop();
        QAnimationDriver::stop();
    }
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == m_frames.timerId()) {
            advance();
        }
    }

private:
    double m_factor;
    QElapsedTimer m_clock;
    QBasicTimer m_frames;
};

class StillClock final : public Clock
{
public:
    explicit StillClock(qint64 nowMs)
        : m_now(nowMs)
    {
    }
    qint64 nowMs() const override { return m_now; }
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override
    {
        return m_timers.schedule(delayMs, context, std::move(fn));
    }
    void cancel(TimerId id) override { m_timers.cancel(id); }

private:
    qint64 m_now;
    SystemClock m_timers;
};
} // namespace

void holdNowStill()
{
    static StillClock *still = new StillClock(Clock::instance().nowMs());
    Clock::setInstance(still);
}

void speedUpAnimations(double factor)
{
    auto *driver = new FastAnimationDriver(factor, QCoreApplication::instance());
    driver->install();
}

} // namespace tarnwick::shots
