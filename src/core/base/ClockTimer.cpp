/*
 * Builds a restartable timer from one-shot clock calls, scheduling the next call each time a
 * repeating timer fires.
 */
#include "core/base/ClockTimer.h"

namespace tarnwick {

void ClockTimer::start()
{
    stop();
    arm();
}

void ClockTimer::stop()
{
    if (m_id != 0 && m_clock) {
        m_clock->cancel(m_id);
    }
    m_id = 0;
    m_clock = nullptr;
}

void ClockTimer::arm()
{
    m_clock = &Clock::instance();
    m_id = m_clock->schedule(m_interval, this, [this] {
        m_id = 0;
        if (!m_singleShot) {
            arm();
        } else {
            m_clock = nullptr;
        }
        // Emitted last, so a slot that calls stop() or start() has the final say.
        Q_EMIT timeout();
    });
}

} // namespace tarnwick
