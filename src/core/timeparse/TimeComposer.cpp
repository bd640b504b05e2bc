#include "core/timeparse/TimeComposer.h"

#include "core/timeparse/ReminderMatcher.h"
#include "core/timeparse/TimePeriodMatcher.h"
#include "core/timeparse/WallClock.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarnwick {

namespace {
constexpr qint64 kPlainReminderWithoutTimeMs = 9 * 3600000; // 09:00 of the day
} // namespace

bool TimeComposer::isDateMatchWithPreciseTime(const DateMatch &date)
{
    const QString &t = date.text;
    // Every form has "后"; dates and weekdays (nearly all date matches) stop at this test.
    if (!t.contains(u'后')) {
        return false;
    }
    return t.contains(u"小时后") || t.contains(u"分钟后") || t.contains(u"分后")
        || (t.contains(u"小时") && t.endsWith(u'后'));
}

qint64 TimeComposer::calculateAdvanceNoticeValue(const ReminderMatch &reminder, bool hasPreciseTime)
{
    if (!reminder.amount || reminder.unit.isEmpty()) {
        return hasPreciseTime ? 0 : kPlainReminderWithoutTimeMs;
    }
    if (reminder.text.contains(u'半')) {
        // "半" is half of its unit: half an hour, half a day, half a minute.
        if (reminder.unit == u"小时") {
            return 1800000;
        }
        if (reminder.unit == u"天") {
            return 43200000;
        }
        if (reminder.unit == u"分钟") {
            return 30000;
        }
    }
    // The matcher refuses amounts whose product would leave the 64-bit range.
    return *reminder.amount * ReminderMatcher::unitMilliseconds(reminder.unit);
}

MatchResult TimeComposer::mapToOriginalText(
    const MatchResult &compact, QStringView title, std::span<const int> positionMap)
{
    const int start = positionMap.empty() ? compact.start : positionMap[compact.start];
    const int end = positionMap.empty() ? compact.end : positionMap[compact.end];
    return { title.sliced(start, end - start + 1).toString(), start, end };
}

std::optional<QDateTime> TimeComposer::calculateDateTime(const DateMatch *date, bool preciseDate,
    const TimePeriodMatch *period, const SpecificTimeMatch *time, const QDateTime &now)
{
    if (preciseDate) {
        return date->dateTime;
    }
    const QDate baseDay = date ? date->dateTime.date()
        : period               ? now.date().addDays(TimePeriodMatcher::dayOffset(period->pattern))
                               : now.date();

    int hour = 12;
    int minute = 0;
    if (time) {
        hour = period ? TimePeriodMatcher::adjustHourWithPeriod(period->pattern, time->hour) : time->hour;
        minute = time->minute;
    } else if (period) {
        hour = period->hour;
    }
    // A part of the day may carry the hour past midnight (up to 28: "晚上4点").
    if (hour < 0 || hour > 28 || minute < 0 || minute > 59) {
        return std::nullopt;
    }
    // 24:00 is midnight at the end of the day; later hours are on the following day.
    QDateTime at = WallClock::at(baseDay.addDays(hour / 24), QTime(hour % 24, minute));
    if (!at.isValid()) {
        return std::nullopt;
    }

    // A clock time without a date means the next such moment: with a part of the day, today's
    // or else tomorrow's; a bare hour of the twelve-hour face may also mean this afternoon ("3点"
    // at 10:00 is 15:00), while 0点 is only ever midnight.
    if (!date && time) {
        if (period) {
            if (at <= now) {
                at = at.addDays(1);
            }
        } else if (at <= now) {
            const QDateTime afternoon
                = hour < 1 || hour > 11 ? QDateTime() : WallClock::at(baseDay, QTime(hour + 12, minute));
            at = afternoon.isValid() && afternoon > now ? afternoon : at.addDays(1);
        }
    }
    if (!at.isValid()) {
        return std::nullopt;
    }
    return at;
}

std::optional<LinearTimeResult> TimeComposer::compose(const std::optional<DateMatch> &date,
    const std::optional<TimePeriodMatch> &period, const std::optional<SpecificTimeMatch> &time,
    std::optional<ReminderMatch> reminder, const WallClock &clock, QStringView title,
    std::span<const int> positionMap)
{
    if (!date && !period && !time) {
        return std::nullopt;
    }

    // The matches in title order (date, period, time on a tie), split into runs of adjacent
    // matches; only the first run counts.
    std::array<const MatchResult *, 3> sorted {};
    size_t count = 0;
    for (const MatchResult *m : { static_cast<const MatchResult *>(date ? &*date : nullptr),
             static_cast<const MatchResult *>(period ? &*period : nullptr),
             static_cast<const MatchResult *>(time ? &*time : nullptr) }) {
        if (m) {
            sorted[count++] = m;
        }
    }
    // A stable insertion sort: three entries at most, and no scratch buffer.
    for (size_t i = 1; i < count; ++i) {
        for (size_t j = i; j > 0 && sorted[j]->start < sorted[j - 1]->start; --j) {
            std::swap(sorted[j], sorted[j - 1]);
        }
    }
    size_t groupSize = 1;
    while (groupSize < count && sorted[groupSize]->start - sorted[groupSize - 1]->end - 1 <= 0) {
        ++groupSize;
    }
    const auto inGroup = [&](const MatchResult *m) {
        return m && std::find(sorted.begin(), sorted.begin() + groupSize, m) != sorted.begin() + groupSize;
    };
    const DateMatch *groupDate = inGroup(date ? &*date : nullptr) ? &*date : nullptr;
    const TimePeriodMatch *groupPeriod = inGroup(period ? &*period : nullptr) ? &*period : nullptr;
    const SpecificTimeMatch *groupTime = inGroup(time ? &*time : nullptr) ? &*time : nullptr;

    // Adjacent matches spell the compact text from the first start to the last end.
    MatchResult phrase { {}, sorted.front()->start, sorted[groupSize - 1]->end };
    phrase = mapToOriginalText(phrase, title, positionMap);

    const bool preciseDate = groupDate && isDateMatchWithPreciseTime(*groupDate);
    const auto dateTime = calculateDateTime(groupDate, preciseDate, groupPeriod, groupTime, clock.now());
    if (!dateTime) {
        return std::nullopt;
    }
    const bool hasPreciseTime = groupTime || groupPeriod || preciseDate;

    if (reminder) {
        reminder->advanceMs = calculateAdvanceNoticeValue(*reminder, hasPreciseTime);
        const MatchResult mapped = mapToOriginalText(*reminder, title, positionMap);
        static_cast<MatchResult &>(*reminder) = mapped;
    }
    return LinearTimeResult { *dateTime, phrase.text, phrase.start, phrase.end, hasPreciseTime,
        std::move(reminder) };
}

} // namespace tarnwick
