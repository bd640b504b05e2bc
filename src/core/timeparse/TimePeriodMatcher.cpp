#include "core/timeparse/TimePeriodMatcher.h"
#include "core/timeparse/KeyChars.h"

namespace tarnwick {

namespace {
struct PeriodWord
{
    SearchWord word;
    int hour;
};

// Combined words first: "今晚上" is "今晚", not "晚上".
const PeriodWord kPeriodWords[] = {
    {SearchWord(u"明早"), 7},  {SearchWord(u"明晚"), 20}, {SearchWord(u"今早"), 7},
    {SearchWord(u"今晚"), 20}, {SearchWord(u"早上"), 7},  {SearchWord(u"上午"), 9},
    {SearchWord(u"中午"), 12}, {SearchWord(u"下午"), 15}, {SearchWord(u"傍晚"), 18},
    {SearchWord(u"晚上"), 20},
};
} // namespace

std::optional<TimePeriodMatch> TimePeriodMatcher::scan(const CompactText &compact, UsedPositions &used)
{
    // Every word has "早", "晚" or "午".
    if (!compact.containsAny(KeyChars::of(u"早晚午"))) {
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
