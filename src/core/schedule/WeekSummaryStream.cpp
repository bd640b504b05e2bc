/*
 * Gives the base stream a notifier, a key made of the user id and a factory that opens the week's
 * query.
 */
#include "core/schedule/WeekSummaryStream.h"

#include "core/schedule/SummaryService.h"
#include "core/schedule/WeekSummaryRange.h"

namespace tarnwick {

WeekSummaryStream::WeekSummaryStream(const QDateTime &weekStart, UserInfoNotifier &user)
    : LiveQueryStream<std::optional<Summary>>(
        QList<NotifierBase *> { &user }, [&user] { return QString::number(user.value().userId); },
        [range = WeekSummaryRange::of(weekStart), &user] {
            // The range is fixed at construction but the user is read at each call, so `user` must
            // outlive this stream.
            return SummaryService::instance().watchSummaryByTypeAndDateRange(
                range.start, range.end, user.value().userId);
        })
{
}

} // namespace tarnwick
