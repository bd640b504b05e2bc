#include "core/timeparse/LinearTimeNLPUtil.h"

#include "core/shell/Clock.h"
#include "core/timeparse/LinearTimeParser.h"

#include <QHash>

#include <limits>

namespace tarnwick {

namespace {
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
    return parseWithPositions(title, Clock::instance().now());
}

QList<TimeExpression> LinearTimeNLPUtil::parseWithPositions(const QString &title, const QDateTime &now)
{
    if (isBlacklisted(title)) {
        return {};
    }
    const auto result = LinearTimeParser().parse(title, now);
    if (!result || isBlacklisted(result->text)) {
        return {};
    }
    return {TimeExpression{result->text, result->dateTime, result->start, result->end, result->hasPreciseTime}};
}

QList<ReminderExpression> LinearTimeNLPUtil::parseReminders(const QString &title)
{
    return parseReminders(title, Clock::instance().now());
}

QList<ReminderExpression> LinearTimeNLPUtil::parseReminders(const QString &title, const QDateTime &now)
{
    const auto result = LinearTimeParser().parse(title, now);
    if (!result || !result->reminder) {
        return {};
    }
    const ReminderMatch &reminder = *result->reminder;
    return {ReminderExpression{reminder.text, reminder.start, reminder.end, reminder.advanceMs}};
}

void LinearTimeNLPUtil::addToBlacklist(const QString &phrase)
{
    int &count = blacklistCounts()[phrase];
    if (count < std::numeric_limits<int>::max()) {
        ++count;
    }
}

bool LinearTimeNLPUtil::isBlacklisted(const QString &phrase)
{
    const auto &counts = blacklistCounts();
    const auto it = counts.constFind(phrase);
    return it != counts.constEnd() && *it > 0;
}

} // namespace tarnwick
