#include "core/timeparse/WallClock.h"

namespace tarnwick {

WallClock::WallClock(const QDateTime &localNow, std::optional<qint64> utcOffsetMs)
    : m_localNow(localNow)
    , m_now(fromLocal(localNow))
    , m_utcOffsetMs(utcOffsetMs)
{
}

WallClock::WallClock(qint64 epochMs)
    : m_epochMs(epochMs)
{
}

const QDateTime &WallClock::now() const
{
    if (!m_now.isValid() && m_epochMs) {
        m_localNow = QDateTime::fromMSecsSinceEpoch(*m_epochMs);
        m_now = fromLocal(m_localNow);
        m_utcOffsetMs = m_now.toMSecsSinceEpoch() - *m_epochMs;
    }
    return m_now;
}

qint64 WallClock::utcOffsetMs() const
{
    now();
    if (!m_utcOffsetMs) {
        m_utcOffsetMs = qint64(m_localNow.offsetFromUtc()) * 1000;
    }
    return *m_utcOffsetMs;
}

QDateTime WallClock::addElapsed(qint64 seconds) const
{
    const qint64 utcNow = now().toMSecsSinceEpoch() - utcOffsetMs();
    return fromLocal(QDateTime::fromMSecsSinceEpoch(utcNow + seconds * 1000));
}

QDateTime WallClock::toLocal(const QDateTime &reading) const
{
    // Most readings lie at now's offset from UTC; one conversion back confirms it. Otherwise
    // (a daylight-saving change in between) the local date-time is built from its fields.
    const QDateTime guess = QDateTime::fromMSecsSinceEpoch(reading.toMSecsSinceEpoch() - utcOffsetMs());
    if (guess.date() == reading.date() && guess.time() == reading.time()) {
        return guess;
    }
    return QDateTime(reading.date(), reading.time(), Qt::LocalTime);
}

} // namespace tarnwick
