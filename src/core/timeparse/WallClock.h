#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVarLengthArray>

#include <optional>
#include <utility>

namespace tarnwick {

// "Now" of one recognition, and local date-times as plain wall-clock readings. The matchers and
// the composer do their calendar arithmetic on readings (QDateTime with the UTC spec, so no
// time-zone lookup runs) and the result becomes a real local date-time once, at the end: local
// conversions are what a recognition would otherwise spend most of its time on.
//
// One WallClock serves one recognition. It converts each moment at most once and remembers the
// conversions it made, but only for its own life: the next recognition asks the time zone again,
// so a change of the system's zone is seen at once.
class WallClock
{
public:
    // `localNow` is the moment of the call; `utcOffsetMs`, when the caller knows it, its local
    // offset from UTC (saves a time-zone lookup).
    explicit WallClock(const QDateTime &localNow, std::optional<qint64> utcOffsetMs = std::nullopt);
    // The moment of the call in epoch milliseconds; its local reading is looked up on first use,
    // so a title with nothing to recognise costs no time-zone lookup.
    explicit WallClock(qint64 epochMs);

    // The reading of "now".
    const QDateTime &now() const;
    // The reading `seconds` of real time after "now": a duration counts elapsed time, also
    // across a daylight-saving change.
    QDateTime addElapsed(qint64 seconds) const;
    // The local date-time of a reading.
    QDateTime toLocal(const QDateTime &reading) const;

    static QDateTime at(QDate date, QTime time) { return QDateTime(date, time, Qt::UTC); }
    static QDateTime fromLocal(const QDateTime &local) { return at(local.date(), local.time()); }

private:
    qint64 utcOffsetMs() const;
    qint64 nowEpochMs() const;
    // Reads the local time of an epoch moment straight from the C library, as the toolkit would,
    // without building a local date-time: "now" is only ever needed as a reading.
    bool readLocalNow() const;

    std::optional<qint64> m_epochMs;
    mutable QDateTime m_localNow;
    mutable QDateTime m_now;
    mutable std::optional<qint64> m_utcOffsetMs;
    // Readings this recognition has already turned into local date-times (a duration's end is
    // converted when it is found and again when it becomes the result).
    mutable QVarLengthArray<std::pair<QDateTime, QDateTime>, 2> m_converted;
};

} // namespace tarnwick
