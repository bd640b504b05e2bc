#include "core/calendar/CurrentDayStream.h"

#include "core/base/Clock.h"

namespace tarnwick {

CurrentDayStream::CurrentDayStream()
{
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &ClockTimer::timeout, this, &CurrentDayStream::tick);
    connect(&Clock::instance(), &Clock::jumped, this, &CurrentDayStream::tick);
    tick();
}

CurrentDayStream::~CurrentDayStream() = default;

void CurrentDayStream::tick()
{
    const QDateTime now = Clock::instance().now();
    const QDate today = now.date();
    if (!m_last.isValid() || today != m_last) {
        m_last = today;
        Q_EMIT dayChanged(today);
    }
    // A timer that fires a little early finds the same date and simply waits for the rest.
    const QDateTime nextMidnight(today.addDays(1), QTime(0, 0));
    m_midnight.start(qMax<qint64>(1, now.msecsTo(nextMidnight)));
}

} // namespace tarnwick
