#include "core/timeparse/WallClock.h"

#include <ctime>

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

bool WallClock::readLocalNow() const
{
    const qint64 ms = *m_epochMs;
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts {};
    // tzset() first, as the toolkit does: localtime_r alone need not notice a changed zone.
    tzset();
    if (!localtime_r(&t, &parts)) {
        return false;
    }
    const QDate date(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    const QTime time(parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms - seconds * 1000));
    if (!date.isValid() || !time.isValid()) {
        return false; // a leap second, or a year out of range: the toolkit's conversion decides
    }
    m_now = at(date, time);
    m_utcOffsetMs = qint64(parts.tm_gmtoff) * 1000;
    return true;
}

const QDateTime &WallClock::now() const
{
    if (!m_now.isValid() && m_epochMs && !readLocalNow()) {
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

qint64 WallClock::nowEpochMs() const
{
    return m_epochMs ? *m_epochMs : now().toMSecsSinceEpoch() - utcOffsetMs();
}

QDateTime WallClock::addElapsed(qint64 seconds) const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(nowEpochMs() + seconds * 1000);
    QDateTime reading = fromLocal(local);
    m_converted.append({ reading, local });
    return reading;
}

QDateTime WallClock::toLocal(const QDateTime &reading) const
{
    for (const auto &[known, local] : m_converted) {
        if (known == reading) {
            return local;
        }
    }
    // Most readings lie at now's offset from UTC; one conversion back confirms it. Otherwise
    // (a daylight-saving change in between) the local date-time is built from its fields.
    const QDateTime guess = QDateTime::fromMSecsSinceEpoch(reading.toMSecsSinceEpoch() - utcOffsetMs());
    if (guess.date() == reading.date() && guess.time() == reading.time()) {
        return guess;
    }
    return QDateTime(reading.date(), reading.time(), Qt::LocalTime);
}

} // namespace tarnwick
