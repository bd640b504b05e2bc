#pragma once

#include "core/timeparse/ReminderExpression.h"
#include "core/timeparse/TimeExpression.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tarnwick {

// The entry points of time-phrase recognition in task titles typed in Chinese. Each call reads
// "now" once (from Clock::instance() unless given) and works afresh; the only state kept between
// calls is the process-wide list of phrases the user dismissed.
class LinearTimeNLPUtil
{
public:
    // No expression, or the one time phrase of the title ("明天下午3点", "3小时后", "周五").
    static QList<TimeExpression> parseWithPositions(const QString &title);
    static QList<TimeExpression> parseWithPositions(const QString &title, const QDateTime &now);

    // No expression, or the one reminder phrase ("提前10分钟提醒我", "提醒我"); found only in a
    // title in which a date, a part of the day or a clock time is recognised too. Dismissed
    // phrases do not apply here.
    static QList<ReminderExpression> parseReminders(const QString &title);
    static QList<ReminderExpression> parseReminders(const QString &title, const QDateTime &now);

    // Never recognise `phrase` (the exact text of a TimeExpression) again while the process runs.
    static void addToBlacklist(const QString &phrase);
    static bool isBlacklisted(const QString &phrase);

private:
    // Without `now`, the installed clock is read once.
    static QList<TimeExpression> parseWithPositionsAt(
        const QString &title, const std::optional<QDateTime> &now);
    static QList<ReminderExpression> parseRemindersAt(
        const QString &title, const std::optional<QDateTime> &now);
};

} // namespace tarnwick
