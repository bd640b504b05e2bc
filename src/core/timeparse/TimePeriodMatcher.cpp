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
    { SearchWord(u"明早"), 7 },
    { SearchWord(u"明晚"), 20 },
    { SearchWord(u"今早"), 7 },
    { SearchWord(u"今晚"), 20 },
    { SearchWord(u"早上"), 7 },
    { SearchWord(u"上午"), 9 },
    { SearchWord(u"中午"), 12 },
    { SearchWord(u"下午"), 15 },
    { SearchWord(u"傍晚"), 18 },
    { SearchWord(u"晚上"), 20 },
};
} // namespace

std::optional<TimePeriodMatch> TimePeriodMatcher::scan(const CompactText &compact, UsedPositions &used)
{
    // Every word has "早", "晚" or "午".
    static const quint64 periodMarks = KeyChars::of(u"早晚午");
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
    // 0点 and 24点 are midnight whatever the part of the day.
    if (word.size() != 2 || hour == 0 || hour == 24) {
        return hour;
    }
    // The words as one number each, compared without string calls (this runs on every title
    // with a part of the day).
    const auto code = [](char16_t a, char16_t b) { return (quint32(a) << 16) | b; };
    switch (code(word[0].unicode(), word[1].unicode())) {
    case code(u'早', u'上'):
    case code(u'今', u'早'):
    case code(u'明', u'早'):
        // A morning hour is already on the morning's clock: "早上5点" is 05:00.
        return hour;
    case code(u'上', u'午'):
        return hour == 12 ? 0 : hour;
    case code(u'中', u'午'):
        return hour < 11 ? hour + 12 : hour;
    case code(u'下', u'午'):
        return hour < 12 ? hour + 12 : hour;
    case code(u'傍', u'晚'):
    case code(u'晚', u'上'):
    case code(u'今', u'晚'):
    case code(u'明', u'晚'):
        // Twelve at night is the midnight that ends the evening, not noon.
        return hour < 12 ? hour + 12 : hour == 12 ? 24 : hour;
    default:
        return hour;
    }
}

} // namespace tarnwick
