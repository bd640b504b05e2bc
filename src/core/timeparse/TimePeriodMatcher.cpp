#include "core/timeparse/TimePeriodMatcher.h"

namespace tarnwick {

namespace {
struct PeriodWord
{
    const char16_t *word;
    int hour;
};

// Combined words first: "今晚上" is "今晚", not "晚上".
constexpr PeriodWord kPeriodWords[] = {
    {u"明早", 7}, {u"明晚", 20}, {u"今早", 7}, {u"今晚", 20}, {u"早上", 7},
    {u"上午", 9}, {u"中午", 12}, {u"下午", 15}, {u"傍晚", 18}, {u"晚上", 20},
};
} // namespace

std::optional<TimePeriodMatch> TimePeriodMatcher::scan(QStringView text, UsedPositions &used)
{
    std::optional<TimePeriodMatch> best;
    for (const PeriodWord &row : kPeriodWords) {
        const QStringView word(row.word);
        const qsizetype at = used.findFirstUnusedWord(text, word);
        if (at < 0) {
            continue;
        }
        TimePeriodMatch match;
        match.text = word.toString();
        match.start = static_cast<int>(at);
        match.end = static_cast<int>(at + word.size() - 1);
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
    if (word == u"早上" || word == u"今早" || word == u"明早") {
        // An early hour written with "morning" is read as the afternoon: "早上5点" is 17:00.
        return hour <= 5 ? hour + 12 : hour;
    }
    if (word == u"上午") {
        return hour == 12 ? 0 : hour;
    }
    if (word == u"中午") {
        return hour < 11 ? hour + 12 : hour;
    }
    if (word == u"下午" || word == u"傍晚" || word == u"晚上" || word == u"今晚" || word == u"明晚") {
        return hour < 12 ? hour + 12 : hour;
    }
    return hour;
}

} // namespace tarnwick
