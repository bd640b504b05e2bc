/*
 * Finds a clock time in a compact title and reads its Chinese or ASCII-digit numerals as hour and
 * minute. scan asks the sub-scanners in a fixed order; each hands its static pattern table to
 * earliestValid, which takes one free match per pattern, converts the numerals and checks their
 * range. The start of the best candidate so far is passed down as an exclusive limit, so a later
 * pattern or sub-scanner can win only by starting earlier. The used positions are only read during
 * the search and change once, when scan marks the winner.
 */
#include "core/timeparse/SpecificTimeMatcher.h"

#include "core/timeparse/KeyChars.h"
#include "core/timeparse/TimeParseText.h"

#include <iterator>

namespace tarnwick {

// One pattern of a sub-scanner: how its hour and minute groups are read. A pattern without a
// minute group has a fixed minute ("半" 30, the hour alone 0).
struct SpecificTimeMatcher::TimePattern
{
    TextPattern pattern;
    Numeral hour;
    // When empty, group 2 is not read at all; the hour-only patterns rely on this, as their group
    // 2 is the optional "钟".
    std::optional<Numeral> minute;
    int fixedMinute;
    bool fallback;
};

// A usable match: its span in the compact text and its numeral groups.
struct SpecificTimeMatcher::Found
{
    qsizetype start;
    qsizetype end; // exclusive
    QStringView hour;
    QStringView minute;
};

namespace {

// The index in the string plus one is the value: "三" stands at 2 and gives 3. "零", "两" and "十" are
// absent, so callers must handle them where they are allowed.
std::optional<int> digitOf(QChar c)
{
    static const QString digits = QStringLiteral("一二三四五六七八九");
    const qsizetype at = digits.indexOf(c);
    return at < 0 ? std::nullopt : std::optional<int>(static_cast<int>(at) + 1);
}

std::optional<int> readNumeral(QStringView text, bool chinese, bool minute)
{
    if (!chinese) {
        const auto value = TimeParseText::parseDecimal(text);
        return value && *value <= 99 ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    }
    return minute ? SpecificTimeMatcher::chineseToMinute(text) : SpecificTimeMatcher::chineseToNumber(text);
}

} // namespace

std::optional<int> SpecificTimeMatcher::chineseToNumber(QStringView text)
{
    if (text == u"零") {
        return 0;
    }
    if (text == u"两") {
        return 2;
    }
    if (text.size() == 1) {
        if (text[0] == u'十') {
            return 10;
        }
        return digitOf(text[0]);
    }
    if (text.size() == 2 && text[0] == u'十') {
        if (const auto ones = digitOf(text[1])) {
            return 10 + *ones;
        }
        return std::nullopt;
    }
    if (text == u"二十") {
        return 20;
    }
    // The ones stop at 4, the end of the clock face: "二十三" gives 23, while "二十五" falls through to
    // no value.
    if (text.size() == 3 && text.startsWith(u"二十")) {
        const auto ones = digitOf(text[2]);
        if (ones && *ones <= 4) {
            return 20 + *ones;
        }
    }
    return std::nullopt;
}

std::optional<int> SpecificTimeMatcher::chineseToMinute(QStringView text)
{
    if (text == u"半") {
        return 30;
    }
    if (text == u"零") {
        return 0;
    }
    if (text == u"两") {
        return 2;
    }
    if (text.size() == 1) {
        return text[0] == u'十' ? std::optional<int>(10) : digitOf(text[0]);
    }
    if (text.size() == 2) {
        if (text[0] == u'十') {
            const auto ones = digitOf(text[1]);
            return ones ? std::optional<int>(10 + *ones) : std::nullopt;
        }
        // A leading zero needs a digit from one to nine after it: "零五" is 5, but "零十" and "零零" are
        // refused.
        if (text[0] == u'零') {
            return digitOf(text[1]);
        }
        if (text[1] == u'十') {
            // "一十" is ten, as "一十一" is eleven.
            const auto tens = digitOf(text[0]);
            // Tens above five would leave the hour: "五十" is 50, "六十" gives no value.
            if (tens && *tens <= 5) {
                return *tens * 10;
            }
        }
        return std::nullopt;
    }
    if (text.size() == 3 && text[1] == u'十') {
        const auto tens = digitOf(text[0]);
        const auto ones = digitOf(text[2]);
        if (tens && ones && *tens <= 5) {
            return *tens * 10 + *ones;
        }
    }
    return std::nullopt;
}

std::optional<SpecificTimeMatch> SpecificTimeMatcher::scan(const CompactText &compact, UsedPositions &used)
{
    // Every clock time has "点", "时" or ":".
    static const quint64 clockMarks = KeyChars::of(u"点时:");
    if (!compact.containsAny(clockMarks)) {
        return std::nullopt;
    }
    // Every sub-scanner sees the used positions as they were on entry; only the winner is marked.
    std::optional<SpecificTimeMatch> best;
    // The order settles ties, so the hour-only scanner must stay last: on "3点20分" it would match
    // "3点" at the same start and lose the minutes.
    for (const auto scanner : { &scanColonFormat, &scanChineseWithMinute, &scanArabicWithMinute,
             &scanMixedFormat, &scanHourOnly }) {
        if (best && best->start == 0) {
            break; // nothing starts earlier, and the earlier sub-scanner wins a tie
        }
        // In "3点20分和八点半" the Chinese scanner first offers start 6; the Arabic one then searches
        // only before 6 and finds the earlier start 0.
        keepEarliest(best, scanner(compact, used, best ? best->start : TextPattern::kNoLimit));
    }
    if (best) {
        // `end` is inclusive here, hence the + 1 both for the length and for the exclusive end
        // given to mark: "8:30" at 0 has end 3 and length 4.
        best->text = compact.view().sliced(best->start, best->end - best->start + 1).toString();
        used.mark(best->start, best->end + 1);
    }
    return best;
}

// Returns the first match whose span is free, if need be after shortening its hour from the left.
// `before` limits only where the pattern's own match begins, so the caller must check the returned
// start again.
std::optional<SpecificTimeMatcher::Found> SpecificTimeMatcher::findWithFallback(
    const CompactText &compact, const UsedPositions &used, const TextPattern &pattern, qsizetype before)
{
    const QStringView text = compact.view();
    if (!pattern.mayMatch(compact)) {
        return std::nullopt;
    }
    qsizetype from = 0;
    while (true) {
        const TextPattern::Match m = pattern.search(compact, from, before);
        if (!m.isValid()) {
            return std::nullopt;
        }
        const QStringView hour = m.captured(text, 1);
        const QStringView minute = m.captured(text, 2);
        if (used.isFree(m.start, m.end)) {
            return Found { m.start, m.end, hour, minute };
        }
        // A numeral run may have swallowed the end of a date ("周三三点" matches "三三点"): drop
        // leading characters of the hour until the rest is free.
        for (qsizetype j = 1; j < hour.size(); ++j) {
            // At least one hour character stays. Moving the start along with the hour works
            // because group 1 opens every pattern searched here.
            if (used.isFree(m.start + j, m.end)) {
                return Found { m.start + j, m.end, hour.sliced(j), minute };
            }
        }
        from = m.end;
    }
}

SpecificTimeMatcher::Candidate SpecificTimeMatcher::earliestValid(const CompactText &compact,
    const UsedPositions &used, const TimePattern *patterns, int count, qsizetype before)
{
    const QStringView text = compact.view();
    // Each pattern offers its first usable match; the earliest valid one wins, ties to the
    // earlier pattern. Letting the first pattern decide wherever its match lies would read
    // "3点20分和5点半" as "5点半", or, through the hour-only form, lose the first time's minutes.
    Candidate best;
    for (int i = 0; i < count; ++i) {
        const TimePattern &p = patterns[i];
        // The strict limit gives ties to the earlier pattern: once "八点三十分" has matched at 0 with
        // its "分", the shorter pattern without it has no start left to try.
        const qsizetype limit = best ? std::min<qsizetype>(best->start, before) : before;
        std::optional<Found> found;
        if (p.fallback) {
            found = findWithFallback(compact, used, p.pattern, limit);
        } else if (const TextPattern::Match m = used.findFirstUnusedMatch(compact, p.pattern, limit);
                   m.isValid()) {
            found = Found { m.start, m.end, m.captured(text, 1), m.captured(text, 2) };
        }
        // findWithFallback may have moved the start to the limit or past it, where the match could
        // no longer win.
        if (!found || found->start >= limit) {
            continue;
        }
        const auto hour = readNumeral(found->hour, p.hour == Numeral::Chinese, false);
        const auto minute
            = p.minute ? readNumeral(found->minute, *p.minute == Numeral::Chinese, true) : p.fixedMinute;
        if (!hour || !minute || *hour < 0 || *hour > 24 || *minute < 0 || *minute > 59) {
            continue;
        }
        SpecificTimeMatch match; // its text is filled in once it has won
        match.start = static_cast<int>(found->start);
        match.end = static_cast<int>(found->end - 1);
        match.hour = *hour;
        match.minute = *minute;
        best = match;
    }
    return best;
}

// No "零" here, unlike in the minute set, which needs it for "十点零五". The patterns open with u""
// because that prefix carries over to the unprefixed macro text when adjacent literals are joined.
#define TP_HOUR "([一二三四五六七八九十两]+)"
#define TP_MINUTE "([一二三四五六七八九十零两]+)"

// The minute takes exactly two digits, so "8:5" is no match while "08:05" is. The static table is
// parsed on the first call and reused by later ones.
SpecificTimeMatcher::Candidate SpecificTimeMatcher::scanColonFormat(
    const CompactText &compact, const UsedPositions &used, qsizetype before)
{
    static const TimePattern patterns[] = {
        { TextPattern(u"(\\d{1,2}):(\\d{2})"), Numeral::Digits, Numeral::Digits, 0, false },
    };
    return earliestValid(compact, used, patterns, std::size(patterns), before);
}

SpecificTimeMatcher::Candidate SpecificTimeMatcher::scanChineseWithMinute(
    const CompactText &compact, const UsedPositions &used, qsizetype before)
{
    static const TimePattern patterns[] = {
        { TextPattern(u"" TP_HOUR "[点时]半"), Numeral::Chinese, std::nullopt, 30, true },
        { TextPattern(u"" TP_HOUR "[点时]" TP_MINUTE "分"), Numeral::Chinese, Numeral::Chinese, 0, true },
        { TextPattern(u"" TP_HOUR "[点时]" TP_MINUTE), Numeral::Chinese, Numeral::Chinese, 0, true },
    };
    return earliestValid(compact, used, patterns, std::size(patterns), before);
}

SpecificTimeMatcher::Candidate SpecificTimeMatcher::scanArabicWithMinute(
    const CompactText &compact, const UsedPositions &used, qsizetype before)
{
    static const TimePattern patterns[] = {
        { TextPattern(u"(\\d{1,2})[点时]半"), Numeral::Digits, std::nullopt, 30, false },
        { TextPattern(u"(\\d{1,2})[点时](\\d{1,2})分"), Numeral::Digits, Numeral::Digits, 0, false },
        { TextPattern(u"(\\d{1,2})[点时](\\d{1,2})"), Numeral::Digits, Numeral::Digits, 0, false },
    };
    return earliestValid(compact, used, patterns, std::size(patterns), before);
}

// Handles one numeral of each kind, as in "八点30分" or "8点三十". All its patterns allow shortening, so
// a digit hour can lose a used first digit too.
SpecificTimeMatcher::Candidate SpecificTimeMatcher::scanMixedFormat(
    const CompactText &compact, const UsedPositions &used, qsizetype before)
{
    static const TimePattern patterns[] = {
        { TextPattern(u"" TP_HOUR "[点时](\\d{1,2})分"), Numeral::Chinese, Numeral::Digits, 0, true },
        { TextPattern(u"(\\d{1,2})[点时]" TP_MINUTE "分"), Numeral::Digits, Numeral::Chinese, 0, true },
        { TextPattern(u"" TP_HOUR "[点时](\\d{1,2})"), Numeral::Chinese, Numeral::Digits, 0, true },
        { TextPattern(u"(\\d{1,2})[点时]" TP_MINUTE), Numeral::Digits, Numeral::Chinese, 0, true },
    };
    return earliestValid(compact, used, patterns, std::size(patterns), before);
}

SpecificTimeMatcher::Candidate SpecificTimeMatcher::scanHourOnly(
    const CompactText &compact, const UsedPositions &used, qsizetype before)
{
    // The optional "钟" widens the span, so "三点钟" covers 0 to 2, but adds nothing to the time.
    static const TimePattern patterns[] = {
        { TextPattern(u"" TP_HOUR "[点时](钟)?"), Numeral::Chinese, std::nullopt, 0, true },
        { TextPattern(u"(\\d{1,2})[点时](钟)?"), Numeral::Digits, std::nullopt, 0, false },
    };
    return earliestValid(compact, used, patterns, std::size(patterns), before);
}

#undef TP_HOUR
#undef TP_MINUTE

} // namespace tarnwick
