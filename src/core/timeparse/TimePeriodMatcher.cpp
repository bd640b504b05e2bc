#include "core/timeparse/TimePeriodMatcher.h"

#include "core/timeparse/KeyChars.h"

namespace tarnwick {

namespace {
// How a clock hour said with a part of the day reads on the 24-hour clock.
enum class PeriodRule {
    morning, // "早上": the hours stay
    forenoon, // "上午": 12 is midnight
    noon, // "中午": 1 to 10 are afternoon hours
    afternoon, // "下午": the hours before 12 are afternoon hours
    dusk, // "傍晚": as the afternoon, 12 being the midnight that ends it
    night, // "晚上": as dusk, and 1 to 4 are after that midnight
    smallHours, // "凌晨": the hours stay, 12 is midnight
};

struct PeriodWord
{
    SearchWord word;
    int hour;
    PeriodRule rule;
    int dayOffset;
};

// Combined words first: "今晚上" is "今晚", not "晚上".
const PeriodWord kPeriodWords[] = {
    { SearchWord(u"明早"), 7, PeriodRule::morning, 1 },
    { SearchWord(u"明晚"), 20, PeriodRule::night, 1 },
    { SearchWord(u"今早"), 7, PeriodRule::morning, 0 },
    { SearchWord(u"今晚"), 20, PeriodRule::night, 0 },
    { SearchWord(u"早上"), 7, PeriodRule::morning, 0 },
    { SearchWord(u"上午"), 9, PeriodRule::forenoon, 0 },
    { SearchWord(u"中午"), 12, PeriodRule::noon, 0 },
    { SearchWord(u"下午"), 15, PeriodRule::afternoon, 0 },
    { SearchWord(u"傍晚"), 18, PeriodRule::dusk, 0 },
    { SearchWord(u"晚上"), 20, PeriodRule::night, 0 },
    // The small hours before dawn; alone, their middle.
    { SearchWord(u"凌晨"), 3, PeriodRule::smallHours, 0 },
};

const PeriodWord *periodWord(QStringView word)
{
    for (const PeriodWord &row : kPeriodWords) {
        if (row.word.text == word) {
            return &row;
        }
    }
    return nullptr;
}
} // namespace

std::optional<TimePeriodMatch> TimePeriodMatcher::scan(const CompactText &compact, UsedPositions &used)
{
    // Every word has "早", "晚", "午" or "晨".
    static const quint64 periodMarks = KeyChars::of(u"早晚午晨");
    if (!compact.containsAny(periodMarks)) {
        return std::nullopt;
    }
    std::optional<TimePeriodMatch> best;
    for (const PeriodWord &row : kPeriodWords) {
        const qsizetype at = used.findFirstUnusedWord(compact, row.word);
        if (at < 0 || (best && at >= best->start)) {
            continue;
        }
        TimePeriodMatch match;
        match.text = row.word.text;
        match.start = static_cast<int>(at);
        match.end = static_cast<int>(at + row.word.text.size() - 1);
        match.pattern = match.text;
        match.hour = row.hour;
        keepEarliest(best, std::optional(std::move(match)));
    }
    if (best) {
        used.mark(best->start, best->end + 1);
    }
    return best;
}

int TimePeriodMatcher::adjustHourWithPeriod(QStringView word, int hour)
{
    const PeriodWord *row = periodWord(word);
    // 0点 and 24点 are midnight whatever the part of the day.
    if (!row || hour == 0 || hour == 24) {
        return hour;
    }
    switch (row->rule) {
    case PeriodRule::morning:
        // A morning hour is already on the morning's clock: "早上5点" is 05:00.
        return hour;
    case PeriodRule::forenoon:
    case PeriodRule::smallHours:
        return hour == 12 ? 0 : hour;
    case PeriodRule::noon:
        return hour < 11 ? hour + 12 : hour;
    case PeriodRule::afternoon:
        return hour < 12 ? hour + 12 : hour;
    case PeriodRule::night:
        // Late at night the clock has passed midnight: "今晚三点" is 03:00 of the next day.
        if (hour <= 4) {
            return hour + 24;
        }
        [[fallthrough]];
    case PeriodRule::dusk:
        // Twelve at night is the midnight that ends the evening, not noon.
        return hour < 12 ? hour + 12 : hour == 12 ? 24 : hour;
    }
    return hour;
}

int TimePeriodMatcher::dayOffset(QStringView word)
{
    const PeriodWord *row = periodWord(word);
    return row ? row->dayOffset : 0;
}

void TimePeriodMatcher::joinSpokenSuffix(
    TimePeriodMatch &period, const SpecificTimeMatch &time, const CompactText &compact, UsedPositions &used)
{
    const QStringView text = compact.view();
    const int gap = period.end + 1;
    if (period.text.size() != 2 || (period.text[0] != u'今' && period.text[0] != u'明')
        || time.start != gap + 1 || text[gap] != u'上' || !used.isFree(gap, gap + 1)) {
        return;
    }
    period.text += u'上';
    period.end = gap;
    used.mark(gap, gap + 1);
}

} // namespace tarnwick
