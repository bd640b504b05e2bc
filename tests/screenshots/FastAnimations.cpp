/*
 * Makes animations finish early and freezes the application's idea of now, as two independent
 * switches. Animations get a driver that multiplies real elapsed time. The frozen clock replaces
 * the application's Clock, answers with one fixed moment and passes timers on to a SystemClock,
 * noting each pending delay so that they can be counted. The application object must exist before
 * the speed-up, as it becomes the driver's parent.
 */
#include "FastAnimations.h"

#include "core/base/Clock.h"

#include <QAbstractAnimation>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <memory>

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

    // With a factor of 10, a 16 ms frame moves animations on by 160 ms.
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
        // The timer is counted until it fires or is cancelled; one whose context went first is
        // counted until its time, when it would have fired.
        const bool guarded = context != nullptr;
        // A null guard alone can't tell a context that was destroyed from one never given, hence
        // the separate flag.
        QPointer<QObject> guard(context);
        // The callback needs an id that is known only once schedule returns, so both share this
        // cell.
        auto id = std::make_shared<TimerId>(0);
        *id = m_timers.schedule(delayMs, nullptr, [this, id, guarded, guard, fn = std::move(fn)] {
            // Taken out before fn runs, so a count made inside fn no longer includes this timer.
            m_pending.remove(*id);
            if (!guarded || guard) {
                fn();
            }
        });
        m_pending.insert(*id, delayMs);
        return *id;
    }
    void cancel(TimerId id) override
    {
        m_pending.remove(id);
        m_timers.cancel(id);
    }
    int pendingShorterThan(qint64 ms) const
    {
        // Compares the delay asked for, not the time left: a 3000 ms timer about to fire still
        // counts as 3000.
        return static_cast<int>(std::count_if(m_pending.cbegin(), m_pending.cend(), [ms](qint64 d) { return d < ms; }));
    }

private:
    qint64 m_now;
    SystemClock m_timers;
    QHash<TimerId, qint64> m_pending;
};

StillClock *g_still = nullptr;
} // namespace

void holdNowStill()
{
    // Created once, so a later call reinstalls the same clock with its first moment.
    if (!g_still) {
        g_still = new StillClock(Clock::instance().nowMs());
    }
    Clock::setInstance(g_still);
}

int pendingProductTimers(qint64 shorterThanMs)
{
    return g_still ? g_still->pendingShorterThan(shorterThanMs) : 0;
}

void speedUpAnimations(double factor)
{
    auto *driver = new FastAnimationDriver(factor, QCoreApplication::instance());
    driver->install();
}

} // namespace tarnwick::shots
