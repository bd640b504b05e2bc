#pragma once

#include "core/timeparse/DateMatcher.h"
#include "core/timeparse/ReminderMatcher.h"
#include "core/timeparse/SpecificTimeMatcher.h"
#include "core/timeparse/TimeParseText.h"
#include "core/timeparse/TimePeriodMatcher.h"
#include "core/timeparse/WallClock.h"

#include <QDateTime>
#include <QString>

#include <ostream>

namespace tarnwick::test {

// Local date-time from "yyyy-MM-dd HH:mm" (the tests run in Asia/Shanghai).
inline QDateTime local(const char *text)
{
    return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

inline QString show(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("invalid");
}

// Wednesday 15 January 2025, 10:00: the moment most cases are read at.
inline QDateTime wednesday()
{
    return local("2025-01-15 10:00");
}

// The four matches of a title, found in the parser's order on its compact text (the advance
// form of a reminder before clock times, the plain words last).
struct Matches
{
    std::optional<TimePeriodMatch> period;
    std::optional<DateMatch> date;
    std::optional<SpecificTimeMatch> time;
    std::optional<ReminderMatch> reminder;
};

inline Matches matchAll(const QString &title, const QDateTime &now)
{
    const CompactText compact(title);
    UsedPositions used;
    Matches m;
    m.period = TimePeriodMatcher::scan(compact, used);
    m.date = DateMatcher::scan(compact, used, WallClock(now));
    m.reminder = ReminderMatcher::scanAdvanceReminder(compact, used);
    m.time = SpecificTimeMatcher::scan(compact, used);
    if (!m.reminder) {
        m.reminder = ReminderMatcher::scanPlainReminder(compact, used);
    }
    return m;
}

} // namespace tarnwick::test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
