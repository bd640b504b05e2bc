/*
 * Turns a title into at most one time phrase and at most one reminder phrase. The public overloads
 * differ only in whether they carry a `now`; both kinds end in parseAt, which gives each call a
 * fresh parser. Time phrases also pass through a process-wide table of dismissed phrases, filled
 * by addToBlacklist and compared by exact text.
 */
#include "core/timeparse/LinearTimeNLPUtil.h"

#include "core/base/Clock.h"
#include "core/timeparse/LinearTimeParser.h"

#include <QHash>

#include <limits>

namespace tarnwick {

namespace {
// Without `now`, reads the installed clock once.
std::optional<LinearTimeResult> parseAt(const QString &title, const std::optional<QDateTime> &now)
{
    if (now) {
        return LinearTimeParser().parse(title, *now);
    }
    return LinearTimeParser().parse(title, Clock::instance().nowMs());
}

// Dismissals per phrase; only "above zero" is ever read. Lives for the whole process and is
// shared by every entry panel; used from the UI thread only.
QHash<QString, int> &blacklistCounts()
{
    static QHash<QString, int> counts;
    return counts;
}
} // namespace

QList<TimeExpression> LinearTimeNLPUtil::parseWithPositions(const QString &title)
{
    return parseWithPositionsAt(title, std::nullopt);
}

QList<TimeExpression> LinearTimeNLPUtil::parseWithPositions(const QString &title, const QDateTime &now)
{
    return parseWithPositionsAt(title, now);
}

QList<TimeExpression> LinearTimeNLPUtil::parseWithPositionsAt(
    const QString &title, const std::optional<QDateTime> &now)
{
    // A title that is itself a dismissed phrase is dropped before the clock is read or any matcher
    // runs.
    if (isBlacklisted(title)) {
        return {};
    }
    auto result = parseAt(title, now);
    // The phrase is known only after parsing, so it needs its own check: with "周五" dismissed,
    // "周五开会" passes the test on the title and is stopped here.
    if (!result || isBlacklisted(result->text)) {
        return {};
    }
    QList<TimeExpression> found;
    found.reserve(1);
    found.emplaceBack(TimeExpression {
        std::move(result->text), result->dateTime, result->start, result->end, result->hasPreciseTime });
    return found;
}

QList<ReminderExpression> LinearTimeNLPUtil::parseReminders(const QString &title)
{
    return parseRemindersAt(title, std::nullopt);
}

QList<ReminderExpression> LinearTimeNLPUtil::parseReminders(const QString &title, const QDateTime &now)
{
    return parseRemindersAt(title, now);
}

QList<ReminderExpression> LinearTimeNLPUtil::parseRemindersAt(
    const QString &title, const std::optional<QDateTime> &now)
{
    const auto result = parseAt(title, now);
    if (!result || !result->reminder) {
        return {};
    }
    const ReminderMatch &reminder = *result->reminder;
    return { ReminderExpression { reminder.text, reminder.start, reminder.end, reminder.advanceMs } };
}

void LinearTimeNLPUtil::addToBlacklist(const QString &phrase)
{
    // A phrase not seen before is inserted with count 0 and then raised to 1.
    int &count = blacklistCounts()[phrase];
    // Stopping at the maximum avoids signed overflow; a count that wrapped to a negative value
    // would make the phrase count as not dismissed.
    if (count < std::numeric_limits<int>::max()) {
        ++count;
    }
}

bool LinearTimeNLPUtil::isBlacklisted(const QString &phrase)
{
    const auto &counts = blacklistCounts();
    if (counts.isEmpty()) {
        return false;
    }
    // constFind looks the phrase up without inserting it, so queries do not grow the table.
    const auto it = counts.constFind(phrase);
    return it != counts.constEnd() && *it > 0;
}

} // namespace tarnwick
