/*
 * Simulates time with two counters: a wall time that can be set at will, and a monotonic time that
 * only moves forward and decides when timers fire.
 */
#include "core/base/FakeClock.h"

namespace tarnwick {

FakeClock::FakeClock(qint64 startMs)
    : m_now(startMs)
{
}

Clock::TimerId FakeClock::schedule(qint64 delayMs, QObject *context, std::function<void()> fn)
{
    const TimerId id = m_nextId++;
    m_timers.emplace(std::make_pair(m_monotonic + qMax<qint64>(0, delayMs), id),
        Timer { id, QPointer<QObject>(context), context != nullptr, std::move(fn) });
    return id;
}

void FakeClock::cancel(TimerId id)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.id == id) {
            m_timers.erase(it);
            return;
        }
    }
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_monotonic + qMax<qint64>(0, ms);
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        // Taken out before it runs, so `fn` may schedule or cancel other timers, and one it adds
        // within the target fires too. From 0, advance(100) with a timer due at 40 that schedules
        // another 40 ms later fires at 40 and 80, then ends at 100.
        auto node = m_timers.extract(m_timers.begin());
        const qint64 due = node.key().first;
        m_now += due - m_monotonic;
        m_monotonic = due;
        Timer &timer = node.mapped();
        if (!timer.guarded || timer.context) {
            timer.fn();
        }
    }
    m_now += target - m_monotonic;
    m_monotonic = target;
}

void FakeClock::jumpTo(qint64 ms)
{
    m_now = ms;
    Q_EMIT jumped();
}

} // namespace tarnwick
