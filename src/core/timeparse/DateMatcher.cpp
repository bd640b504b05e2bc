/*
 * Finds one date, weekday, relative day or duration in a Chinese title. scan runs eight scanners
 * over the compact text, each offering a candidate that avoids the used positions; the earliest
 * start wins, and a tie goes to the scanner listed first. The best start so far is passed on as a
 * bound, so later searches look only for something earlier. The scanners keep static tables of
 * words or patterns and turn a hit into a moment relative to the clock's now. The winner alone
 * gets its text filled in and its positions marked.
 */
#include "core/timeparse/DateMatcher.h"

#include "core/timeparse/KeyChars.h"
#include "core/timeparse/TimeParseText.h"
#include "core/timeparse/WallClock.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tarnwick {

namespace {

// A word to look for and the number it stands for: an offset in years, months or days, or the
// weekday number in the weekday tables.
struct OffsetWord
{
    OffsetWord(QStringView text, int offset)
        : word(text)
        , offset(offset)
    {
    }
    SearchWord word;
    int offset;
};

// Runs parallel to kWeekdayNumbers. 日 and 天 both mean Sunday, numbered 7 as in QDate::dayOfWeek.
// The count of 8 leaves out the literal's terminating null.
const char16_t kWeekdayChars[] = u"一二三四五六日天";
const int kWeekdayNumbers[] = { 1, 2, 3, 4, 5, 6, 7, 7 };
constexpr int kWeekdayCount = 8;

// The month's length, with the leap rule of the proleptic Gregorian calendar.
int monthLength(int year, int month)
{
    // Indexed without a check, so `month` must already be 1 to 12. By the leap rule 2000 has 29
    // days in February and 1900 has 28.
    static const int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// Brings a month outside 1 to 12 back into it, carrying whole years.
void carryMonths(int &year, int &month)
{
    // Month 14 of 2024 becomes month 2 of 2025, and month 0 of 2024 becomes month 12 of 2023.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
}

// Every absolute or combined date pattern needs a digit and "日" or "号".
bool mayHoldDayNumber(const CompactText &compact)
{
    // A cheap rejection before the patterns run. A true answer says nothing about the order or
    // distance of the two characters.
    static const quint64 dayMarks = KeyChars::of(u"日号");
    return compact.containsAny(KeyChars::kDigit) && compact.containsAny(dayMarks);
}

QDateTime wallMidnight(QDate date)
{
    return WallClock::at(date, QTime(0, 0));
}

// Where a new candidate must start to beat `best` (which wins a tie) and the caller's bound.
qsizetype limitBefore(const std::optional<DateMatch> &best, qsizetype before)
{
    return best ? std::min<qsizetype>(best->start, before) : before;
}

// A candidate over [start, end) of the compact text; none when the moment cannot be formed.
// Its text is filled in only once it has won.
std::optional<DateMatch> candidate(qsizetype start, qsizetype end, const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    // `end` is exclusive here but inclusive in the match: a two-character word at position 2 is
    // stored as 2 to 3.
    return DateMatch { { QString(), static_cast<int>(start), static_cast<int>(end - 1) }, dateTime };
}

std::optional<DateMatch> candidate(const TextPattern::Match &m, const QDateTime &dateTime)
{
    return candidate(m.start, m.end, dateTime);
}

// Midnight of a calendar date, or an invalid moment when the date does not exist.
QDateTime midnightOf(int year, int month, int day)
{
    // The invalid moment makes candidate return none, so the word drops out. In calendarDate, by
    // contrast, a nonexistent date goes on competing.
    if (!DateMatcher::isValidDate(year, month, day)) {
        return {};
    }
    return wallMidnight(QDate(year, month, day));
}

// A written month and day that no calendar has ("2月30号", "明年2月29号"). It still competes as a
// candidate, and when it wins the title has no date: otherwise a shorter word inside it ("30号",
// "明年") would be read as some other day.
std::optional<DateMatch> impossible(const TextPattern::Match &m)
{
    // Built directly, because candidate would reject the invalid moment.
    return DateMatch { { QString(), static_cast<int>(m.start), static_cast<int>(m.end - 1) }, QDateTime() };
}

bool isImpossible(const DateMatch &date)
{
    // The invalid moment is the sole mark of an impossible date. Ordinary matches cannot carry
    // one, since candidate filters them.
    return !date.dateTime.isValid();
}

// The candidate of a written year, month and day: midnight of that date, or an impossible date.
std::optional<DateMatch> calendarDate(const TextPattern::Match &m, int year, int month, int day)
{
    // Tested before the QDate is built, so that a nonexistent date becomes an impossible match
    // that still holds its place instead of vanishing.
    if (!DateMatcher::isValidDate(year, month, day)) {
        return impossible(m);
    }
    return candidate(m, wallMidnight(QDate(year, month, day)));
}

// A number written in digits or, failing that, in Chinese numerals.
std::optional<qint64> readNumber(QStringView text)
{
    if (const auto value = TimeParseText::parseDecimal(text)) {
        return value;
    }
    return DateMatcher::chineseToNumber(text);
}

std::optional<int> readSmall(QStringView digits)
{
    const auto value = TimeParseText::parseDecimal(digits);
    // The cap makes the int cast lossless. The patterns read through this capture one to four
    // digits, so their callers dereference the result without a test.
    return value && *value <= 9999 ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

// The first free occurrence of each word gives a candidate; the earliest wins, ties to the
// earlier row.
template <typename DateOf>
std::optional<DateMatch> scanWords(const CompactText &compact, const UsedPositions &used,
    const std::vector<OffsetWord> &rows, qsizetype before, const DateOf &dateOf)
{
    std::optional<DateMatch> best;
    for (const OffsetWord &row : rows) {
        // The bound tightens with each hit, so a later row must start strictly earlier to replace
        // the best.
        const qsizetype at = used.findFirstUnusedWord(compact, row.word, limitBefore(best, before));
        if (at >= 0) {
            // A word whose moment is invalid gives no candidate and leaves the bound as it was.
            keepEarliest(best, candidate(at, at + row.word.text.size(), dateOf(row.offset)));
        }
    }
    return best;
}

// Rows of a prefix followed by each weekday character, the offset being the weekday number.
std::vector<OffsetWord> weekdayRows(std::initializer_list<const char16_t *> prefixes)
{
    // The prefix 下周 gives 下周一 with 1 and so on, up to 下周日 and 下周天, both with 7.
    std::vector<OffsetWord> rows;
    for (const char16_t *prefix : prefixes) {
        for (int i = 0; i < kWeekdayCount; ++i) {
            rows.emplace_back(QString::fromUtf16(prefix) + QChar(kWeekdayChars[i]), kWeekdayNumbers[i]);
        }
    }
    return rows;
}

// A pattern with the year or month offset that its leading word stands for.
struct PatternRow
{
    TextPattern pattern;
    int offset;
};

// Puts each prefix in front of the shared tail and keeps its offset, so 明年 with the month and day
// tail matches 明年3月5日 with offset 1. The prefix becomes part of the pattern source, so it must not
// hold pattern syntax.
std::vector<PatternRow> prefixedPatterns(const std::vector<OffsetWord> &prefixes, QStringView tail)
{
    std::vector<PatternRow> rows;
    for (const OffsetWord &prefix : prefixes) {
        rows.push_back({ TextPattern(QString(prefix.word.text + tail.toString())), prefix.offset });
    }
    return rows;
}

QDateTime plusMinutes(const WallClock &clock, qint64 minutes)
{
    return clock.addElapsed(minutes * 60);
}

} // namespace

bool DateMatcher::isValidDate(int year, int month, int day)
{
    // The month is tested first because monthLength uses it as a table index.
    return month >= 1 && month <= 12 && day >= 1 && day <= monthLength(year, month);
}

QDateTime DateMatcher::addMonthsToDate(const QDateTime &date, int months)
{
    int year = date.date().year();
    int month = date.date().month() + months;
    carryMonths(year, month);
    // A day the target month lacks is pulled back to its last day: 31 January plus one month is 28
    // or 29 February. The time of day is kept.
    const int day = std::min(date.date().day(), monthLength(year, month));
    return QDateTime(QDate(year, month, day), date.time(), date.timeSpec());
}

// Reads numerals up to 99: a single character, or 十 with a digit before it, after it or on both
// sides, with leading zeros allowed. Empty text gives none, and so does a plain digit sequence
// such as 二五.
std::optional<qint64> DateMatcher::chineseToNumber(QStringView text)
{
    qsizetype zeros = 0;
    while (zeros < text.size() && (text[zeros] == u'零' || text[zeros] == u'〇')) {
        ++zeros;
    }
    if (zeros > 0) {
        // 零五 gives 5 and 零零 gives 0. The recursion goes one level deep, as the remaining text no
        // longer starts with a zero.
        return zeros == text.size() ? std::optional<qint64>(0) : chineseToNumber(text.sliced(zeros));
    }
    const auto digit = [](QStringView s) -> std::optional<qint64> {
        static const QString table = QStringLiteral("零〇一二三四五六七八九两十");
        // Matched to the table by index; 两 counts as 2, like 二.
        static const int values[] = { 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 10 };
        if (s.size() != 1) {
            return std::nullopt;
        }
        const qsizetype at = table.indexOf(s[0]);
        return at < 0 ? std::nullopt : std::optional<qint64>(values[at]);
    };
    // Comes before the search for 十, so that a lone 十 gives 10.
    if (const auto single = digit(text)) {
        return single;
    }
    const qsizetype ten = text.indexOf(u'十');
    if (ten < 0) {
        return std::nullopt;
    }
    // 十五 is 10 + 5, with the leading one unwritten.
    if (ten == 0) {
        if (const auto ones = digit(text.sliced(1))) {
            return 10 + *ones;
        }
    }
    // 三十 is 3 * 10.
    if (text.endsWith(u'十')) {
        if (const auto tens = digit(text.first(text.size() - 1))) {
            return *tens * 10;
        }
    }
    const QStringView head = text.first(ten);
    const QStringView tail = text.sliced(ten + 1);
    // 二十五 splits into 二 and 五, giving 2 * 10 + 5 = 25. A second 十 in the tail is refused because
    // the digit table would read it as 10.
    if (!tail.contains(u'十')) {
        const auto tens = digit(head);
        const auto ones = digit(tail);
        if (tens && ones) {
            return *tens * 10 + *ones;
        }
    }
    return std::nullopt;
}

std::optional<DateMatch> DateMatcher::scan(
    const CompactText &compact, UsedPositions &used, const WallClock &clock)
{
    std::optional<DateMatch> best;
    // The order settles ties. 明年3月5日 and the bare 明年 inside it start at the same place, so the
    // combined scanner has to come before scanRelativeYear for the whole date to be kept.
    for (const auto scanner : { &scanCombinedDateTime, &scanAbsoluteDate, &scanTimeLater, &scanNextWeek,
             &scanWeekday, &scanRelativeYear, &scanRelativeMonth, &scanRelativeDate }) {
        if (best && best->start == 0) {
            break; // nothing starts earlier, and the earlier scanner wins a tie
        }
        keepEarliest(best, scanner(compact, used, clock, limitBefore(best, TextPattern::kNoLimit)));
    }
    // On this path no positions are marked, so the characters of an impossible date stay free.
    if (!best || isImpossible(*best)) {
        return std::nullopt;
    }
    best->text = compact.view().sliced(best->start, best->end - best->start + 1).toString();
    // The match stores its last position inclusively, hence the + 1 here and in the length above.
    used.mark(best->start, best->end + 1);
    return best;
}

// Reads a relative year with month and day, such as 明年3月5日, or a relative month with a day, such
// as 下月5号. A date that does not exist is still offered, as an impossible match.
DateMatcher::Candidate DateMatcher::scanCombinedDateTime(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    if (!mayHoldDayNumber(compact)) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    const QStringView text = compact.view();
    // 后年 also occurs inside 大后年 and 后后年, but the longer words start one position earlier and win
    // whatever the row order.
    static const std::vector<PatternRow> yearRows
        = prefixedPatterns({ { u"明年"_s, 1 }, { u"后年"_s, 2 }, { u"去年"_s, -1 }, { u"上年"_s, -1 },
                               { u"前年"_s, -2 }, { u"今年"_s, 0 }, { u"大后年"_s, 3 }, { u"后后年"_s, 3 } },
            u"(\\d{1,2})月(\\d{1,2})[日号]");
    static const std::vector<PatternRow> monthRows = prefixedPatterns(
        { { u"下下个月"_s, 2 }, { u"下下月"_s, 2 }, { u"下个月"_s, 1 }, { u"下月"_s, 1 }, { u"上个月"_s, -1 },
            { u"上月"_s, -1 }, { u"本月"_s, 0 }, { u"这个月"_s, 0 }, { u"当月"_s, 0 } },
        u"(\\d{1,2})[日号]");

    Candidate best;
    for (const PatternRow &row : yearRows) {
        const TextPattern::Match m
            = used.findFirstUnusedMatch(compact, row.pattern, limitBefore(best, before));
        if (!m.isValid()) {
            continue;
        }
        const int year = now.date().year() + row.offset;
        const auto month = readSmall(m.captured(text, 1));
        const auto day = readSmall(m.captured(text, 2));
        keepEarliest(best, calendarDate(m, year, *month, *day));
    }
    for (const PatternRow &row : monthRows) {
        const TextPattern::Match m
            = used.findFirstUnusedMatch(compact, row.pattern, limitBefore(best, before));
        if (!m.isValid()) {
            continue;
        }
        int year = now.date().year();
        int month = now.date().month() + row.offset;
        // In December 下月 makes month 13, carried to January of the next year. In January 上月 makes
        // month 0, carried to December of the year before.
        carryMonths(year, month);
        const auto day = readSmall(m.captured(text, 1));
        keepEarliest(best, calendarDate(m, year, month, *day));
    }
    return best;
}

// Tries the full date, then month and day, then a bare day. The shorter patterns also fit inside
// the longer ones but start later there, so the bound keeps 2025年3月5日 whole.
DateMatcher::Candidate DateMatcher::scanAbsoluteDate(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    if (!mayHoldDayNumber(compact)) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    const QStringView text = compact.view();
    static const TextPattern fullDate(u"(\\d{4})年(\\d{1,2})月(\\d{1,2})[日号]");
    static const TextPattern monthDay(u"(\\d{1,2})月(\\d{1,2})[日号]");
    static const TextPattern dayOnly(u"(\\d{1,2})[日号]");

    Candidate best;
    if (const auto m = used.findFirstUnusedMatch(compact, fullDate, limitBefore(best, before)); m.isValid()) {
        keepEarliest(best,
            calendarDate(m, *readSmall(m.captured(text, 1)), *readSmall(m.captured(text, 2)),
                *readSmall(m.captured(text, 3))));
    }
    if (const auto m = used.findFirstUnusedMatch(compact, monthDay, limitBefore(best, before)); m.isValid()) {
        // A month and day of the current year, even when it has passed.
        keepEarliest(best,
            calendarDate(
                m, now.date().year(), *readSmall(m.captured(text, 1)), *readSmall(m.captured(text, 2))));
    }
    if (const auto m = used.findFirstUnusedMatch(compact, dayOnly, limitBefore(best, before)); m.isValid()) {
        // A bare day that cannot be placed is dropped instead of being kept as impossible, so it
        // does not hold off other matches.
        if (const auto day = parseDayOnly(*readSmall(m.captured(text, 1)), now)) {
            keepEarliest(best, candidate(m, day->dateTime));
        }
    }
    return best;
}

DateMatcher::Candidate DateMatcher::parseDayOnly(int day, const QDateTime &now)
{
    const QDate today = now.date();
    // The day has to exist in the current month, even if the next one has it: on 10 April, day 31
    // gives none.
    if (!isValidDate(today.year(), today.month(), day)) {
        return std::nullopt;
    }
    const QDate thisMonth(today.year(), today.month(), day);
    if (thisMonth >= today) {
        // Today itself still counts as this month's day. The positions stay at their defaults,
        // since the caller takes them from its own pattern match.
        return DateMatch { {}, wallMidnight(thisMonth) };
    }
    // A day already past this month means that day of the next month.
    const int year = today.month() == 12 ? today.year() + 1 : today.year();
    const int month = today.month() == 12 ? 1 : today.month() + 1;
    // On 31 January day 30 is past, and February has no such day, so the result is none.
    if (!isValidDate(year, month, day)) {
        return std::nullopt;
    }
    return DateMatch { {}, wallMidnight(QDate(year, month, day)) };
}

// Reads durations ending in 后: hours with minutes, then halves of an hour, then one number with
// one unit. A count outside its range gives no candidate. Hours and minutes are added as elapsed
// time, days and months keep the current time of day, and years lead to midnight.
DateMatcher::Candidate DateMatcher::scanTimeLater(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    if (!compact.containsAny(KeyChars::of(u'后'))) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    const QStringView text = compact.view();
// Plain literals take the encoding of the u"" literal they are joined to, so the macros carry no
// prefix. The first one is a capture group and admits zeros; the second does neither.
#define TP_CN_ZERO "([零〇一二三四五六七八九十两]+)"
#define TP_CN "[一二三四五六七八九十两]+"
    // Covers the four pairings of digits and numerals, each with 分钟 and with 分. readNumber then
    // accepts either spelling of a captured number.
    static const TextPattern hourMinutePatterns[] = {
        TextPattern(u"(\\d+)小时(\\d+)分钟后"),
        TextPattern(u"(\\d+)小时(\\d+)分后"),
        TextPattern(u"" TP_CN_ZERO "小时" TP_CN_ZERO "分钟后"),
        TextPattern(u"" TP_CN_ZERO "小时" TP_CN_ZERO "分后"),
        TextPattern(u"(\\d+)小时" TP_CN_ZERO "分钟后"),
        TextPattern(u"(\\d+)小时" TP_CN_ZERO "分后"),
        TextPattern(u"" TP_CN_ZERO "小时(\\d+)分钟后"),
        TextPattern(u"" TP_CN_ZERO "小时(\\d+)分后"),
    };
    // In 11个半小时后 this matches from the second 1 as 90 minutes, but halfPatterns then finds the
    // whole number one position earlier and wins with 690 minutes.
    static const TextPattern oneAndHalf(u"(一个半|1个半)小时后");
    static const TextPattern halfPatterns[] = {
        TextPattern(u"(" TP_CN "个半)小时后"),
        TextPattern(u"(\\d+个半)小时后"),
    };
    enum class Unit { Years, Months, Days, Hours, Minutes };
    struct SuffixRow
    {
        QString suffix;
        // The highest count accepted; the lowest is 1 for every unit.
        qint64 largest;
        Unit unit;
        TextPattern chinese;
        TextPattern digits;
    };
    static const std::vector<SuffixRow> suffixRows = [] {
        std::vector<SuffixRow> rows;
        const auto add = [&rows](const QString &suffix, qint64 largest, Unit unit) {
            rows.push_back({ suffix, largest, unit, TextPattern(QString::fromUtf16(u"" TP_CN) + suffix),
                TextPattern(QString::fromUtf16(u"\\d+") + suffix) });
        };
        add(u"年后"_s, 9, Unit::Years);
        add(u"个月后"_s, 99, Unit::Months);
        add(u"天后"_s, 999, Unit::Days);
        add(u"小时后"_s, 72, Unit::Hours);
        // Needs its own row because the number must stand directly before the suffix: the 个 in
        // 两个小时后 keeps the row above from matching.
        add(u"个小时后"_s, 72, Unit::Hours);
        add(u"分钟后"_s, 999, Unit::Minutes);
        return rows;
    }();
#undef TP_CN_ZERO
#undef TP_CN

    Candidate best;
    // A match that starts no earlier than the best so far cannot win: it is not looked for.
    const auto firstFree = [&](const TextPattern &pattern, qsizetype bound) {
        // `best` is captured by reference, so this bound tightens as the groups below find their
        // matches.
        return used.findFirstUnusedMatch(compact, pattern, std::min(bound, limitBefore(best, before)));
    };
    for (const TextPattern &pattern : hourMinutePatterns) {
        const TextPattern::Match m = firstFree(pattern, before);
        if (!m.isValid()) {
            continue;
        }
        const auto hours = readNumber(m.captured(text, 1));
        const auto minutes = readNumber(m.captured(text, 2));
        // Zero minutes pass but zero hours do not: 2小时0分后 is 120 minutes.
        if (hours && minutes && *hours >= 1 && *hours <= 72 && *minutes >= 0 && *minutes <= 59) {
            keepEarliest(best, candidate(m, plusMinutes(clock, *hours * 60 + *minutes)));
        }
    }

    if (const auto m = firstFree(oneAndHalf, before); m.isValid()) {
        keepEarliest(best, candidate(m, plusMinutes(clock, 90)));
    }
    for (const TextPattern &pattern : halfPatterns) {
        const TextPattern::Match m = firstFree(pattern, before);
        if (!m.isValid()) {
            continue;
        }
        const QStringView number = m.captured(text, 1).chopped(2); // without "个半"
        const auto hours = readNumber(number);
        if (hours && *hours >= 1 && *hours <= 72) {
            // For 三个半小时后 the number is 三, which gives 3 * 60 + 30 = 210 minutes.
            keepEarliest(best, candidate(m, plusMinutes(clock, *hours * 60 + 30)));
        }
    }

    // This word also ends 三个半小时后, but the match found above starts earlier, so the bound holds
    // this one off.
    static const SearchWord halfHourLater(u"半小时后");
    if (const qsizetype at = used.findFirstUnusedWord(compact, halfHourLater, limitBefore(best, before));
        at >= 0) {
        keepEarliest(best, candidate(at, at + 4, plusMinutes(clock, 30)));
    }

    for (const SuffixRow &row : suffixRows) {
        // The numeral and digit spellings of one unit compete here first, and the row's winner
        // then meets `best`.
        Candidate rowBest;
        const auto offer = [&](const TextPattern &pattern, bool chinese) {
            const TextPattern::Match m = firstFree(pattern, limitBefore(rowBest, before));
            if (!m.isValid()) {
                return;
            }
            // These patterns have no capture group, so the number is what remains of the match
            // once the suffix is cut off.
            const QStringView number = text.sliced(m.start, m.end - m.start - row.suffix.size());
            const auto n = chinese ? chineseToNumber(number) : TimeParseText::parseDecimal(number);
            // 100个月后 exceeds the 99 allowed for months and is dropped. The limits also keep the
            // int casts below lossless.
            if (!n || *n < 1 || *n > row.largest) {
                return;
            }
            QDateTime at;
            switch (row.unit) {
            case Unit::Years: {
                const QDate today = now.date();
                const int year = today.year() + static_cast<int>(*n);
                // 29 February in a year without it becomes 1 March.
                at = isValidDate(year, today.month(), today.day())
                    ? wallMidnight(QDate(year, today.month(), today.day()))
                    : wallMidnight(QDate(year, 3, 1));
                break;
            }
            case Unit::Months:
                at = addMonthsToDate(now, static_cast<int>(*n));
                break;
            case Unit::Days:
                at = now.addDays(*n);
                break;
            case Unit::Hours:
                at = plusMinutes(clock, *n * 60);
                break;
            case Unit::Minutes:
                at = plusMinutes(clock, *n);
                break;
            }
            keepEarliest(rowBest, candidate(m, at));
        };
        offer(row.chinese, true);
        offer(row.digits, false);
        keepEarliest(best, rowBest);
    }
    return best;
}

DateMatcher::Candidate DateMatcher::scanNextWeek(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    static const quint64 weekWords = KeyChars::of(u"周星");
    // Each prefix in the table holds 下 and either 周 or 星, so a title lacking one of these can be
    // skipped.
    if (!compact.containsAny(KeyChars::of(u'下')) || !compact.containsAny(weekWords)) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    static const std::vector<OffsetWord> rows = weekdayRows({ u"下周", u"下星期", u"下个星期" });
    const int today = now.date().dayOfWeek();
    // Weeks run from Monday. On a Friday (5), 下周二 (2) is 2 - 5 + 7 = 4 days ahead. The current
    // time of day is kept.
    return scanWords(
        compact, used, rows, before, [&](int weekday) { return now.addDays(weekday - today + 7); });
}

DateMatcher::Candidate DateMatcher::scanWeekday(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    static const quint64 weekWords = KeyChars::of(u"周星");
    if (!compact.containsAny(weekWords)) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    static const std::vector<OffsetWord> thisWeekRows = weekdayRows({ u"本周", u"本星期" });
    // 周三 also sits inside 下周三, but scan asks scanNextWeek first, and a match found there starts
    // earlier.
    static const std::vector<OffsetWord> smartRows = weekdayRows({ u"周", u"星期" });
    // The weekend stands for its Saturday, day 6. On a Sunday that is 6 - 7 = -1, the day before.
    static const std::vector<OffsetWord> weekendRows = { { u"周末"_s, 6 }, { u"本周末"_s, 6 } };
    const int today = now.date().dayOfWeek();

    Candidate best;
    // The named day of this week, which may lie in the past; the weekend likewise.
    const auto thisWeek = [&](int weekday) { return now.addDays(weekday - today); };
    // Searched before the bare weekdays: 本周三 contains 周三 one position later, which the bound then
    // rules out.
    keepEarliest(best, scanWords(compact, used, thisWeekRows, before, thisWeek));
    // A bare weekday is the next such day, today included.
    keepEarliest(best, scanWords(compact, used, smartRows, limitBefore(best, before), [&](int weekday) {
        // Today gives midnight, while the other weekdays keep the current time of day.
        if (weekday == today) {
            return wallMidnight(now.date());
        }
        // On a Friday (5), 周六 is 6 - 5 = 1 day ahead and 周三 is 3 - 5 + 7 = 5 days ahead.
        return now.addDays(weekday > today ? weekday - today : weekday - today + 7);
    }));
    keepEarliest(best, scanWords(compact, used, weekendRows, limitBefore(best, before), thisWeek));
    return best;
}

DateMatcher::Candidate DateMatcher::scanRelativeYear(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    if (!compact.containsAny(KeyChars::of(u'年'))) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    static const std::vector<OffsetWord> rows = {
        { u"去年"_s, -1 },
        { u"上年"_s, -1 },
        { u"前年"_s, -2 },
        { u"今年"_s, 0 },
        { u"明年"_s, 1 },
        { u"下年"_s, 1 },
        { u"大后年"_s, 3 },
        { u"后后年"_s, 3 },
        { u"后年"_s, 2 },
    };
    return scanWords(compact, used, rows, before,
        [&](int offset) { return midnightOf(now.date().year() + offset, 1, 1); });
}

DateMatcher::Candidate DateMatcher::scanRelativeMonth(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    if (!compact.containsAny(KeyChars::of(u'月'))) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    static const std::vector<OffsetWord> rows = {
        { u"上个月"_s, -1 },
        { u"上月"_s, -1 },
        { u"本月"_s, 0 },
        { u"这个月"_s, 0 },
        { u"当月"_s, 0 },
        { u"下下个月"_s, 2 },
        { u"下下月"_s, 2 },
        { u"下个月"_s, 1 },
        { u"下月"_s, 1 },
    };
    // The first of that month; this month means today.
    return scanWords(compact, used, rows, before, [&](int offset) {
        const QDate today = now.date();
        // Starting from day 1 means the clamp in addMonthsToDate has nothing to shorten: on 31
        // January 下月 is 1 February. On 15 December 下下月 makes month 14, which is 1 February of the
        // year after. The result is at midnight.
        return addMonthsToDate(
            wallMidnight(QDate(today.year(), today.month(), offset == 0 ? today.day() : 1)), offset);
    });
}

DateMatcher::Candidate DateMatcher::scanRelativeDate(
    const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before)
{
    if (!compact.containsAny(KeyChars::of(u'天'))) {
        return std::nullopt;
    }
    const QDateTime &now = clock.now();
    static const std::vector<OffsetWord> rows
        = { { u"今天"_s, 0 }, { u"明天"_s, 1 }, { u"大后天"_s, 3 }, { u"后天"_s, 2 } };
    // The current time of day is kept: at 14:30, 明天 means tomorrow at 14:30. 大后天 beats the 后天
    // inside it by starting earlier.
    return scanWords(compact, used, rows, before, [&](int offset) { return now.addDays(offset); });
}

} // namespace tarnwick
