/*
 * Recognises a reminder phrase in the compact title, either an advance with amount and unit or the
 * plain words. Both scanners skip positions already used by other matchers and mark their own
 * match, so the order in which they are called decides who gets contested characters. The advance
 * scanner reads the amount as decimal digits or Chinese numerals, brings the unit to one of three
 * spellings and rejects amounts too large to express in milliseconds.
 */
#include "core/timeparse/ReminderMatcher.h"

#include "core/timeparse/DateMatcher.h"
#include "core/timeparse/KeyChars.h"
#include "core/timeparse/TimeParseText.h"

#include <limits>

namespace tarnwick {

QString ReminderMatcher::normalizeUnit(QStringView unit)
{
    if (unit == u"小时" || unit == u"时") {
        return QStringLiteral("小时");
    }
    if (unit == u"分钟" || unit == u"分") {
        return QStringLiteral("分钟");
    }
    // "天" passes through here, as does text that is no unit, for which unitMilliseconds then gives
    // 0.
    return unit.toString();
}

qint64 ReminderMatcher::unitMilliseconds(QStringView unit)
{
    if (unit == u"天") {
        return 86400000;
    }
    if (unit == u"小时") {
        return 3600000;
    }
    if (unit == u"分钟") {
        return 60000;
    }
    return 0;
}

std::optional<qint64> ReminderMatcher::chineseToNumber(QStringView text)
{
    // The same numerals as durations: an advance of "二十五分钟" is as readable as "二十五分钟后".
    return DateMatcher::chineseToNumber(text);
}

std::optional<ReminderMatch> ReminderMatcher::scanPlainReminder(
    const CompactText &compact, UsedPositions &used)
{
    static const quint64 remind = KeyChars::of(u"提醒");
    if (!compact.mayContain(remind)) {
        return std::nullopt;
    }
    // The longer word comes first; otherwise "提醒" would match inside "提醒我" and leave "我" outside
    // the phrase. It also means that a free "提醒我" wins over a "提醒" standing earlier in the title.
    static const SearchWord plainWords[] = { SearchWord(u"提醒我"), SearchWord(u"提醒") };
    for (const SearchWord &word : plainWords) {
        const qsizetype at = used.findFirstUnusedWord(compact, word);
        if (at >= 0) {
            used.mark(at, at + word.text.size());
            ReminderMatch match;
            match.text = word.text;
            match.start = static_cast<int>(at);
            match.end = static_cast<int>(at + word.text.size() - 1);
            return match;
        }
    }
    return std::nullopt;
}

std::optional<ReminderMatch> ReminderMatcher::scanAdvanceReminder(
    const CompactText &compact, UsedPositions &used)
{
    const QStringView text = compact.view();
    static const TextPattern pattern(
        u"提前(\\d+|[一二三四五六七八九十两半]+)(天|小时|分钟|时|分)提醒(?:我)?");
    if (!pattern.mayMatch(compact)) {
        return std::nullopt;
    }
    qsizetype from = 0;
    while (true) {
        const TextPattern::Match m = pattern.search(compact, from);
        if (!m.isValid()) {
            return std::nullopt;
        }
        // Moving on before the checks lets each `continue` below resume after the rejected match
        // instead of finding it again forever.
        from = m.end;
        if (!used.isFree(m.start, m.end)) {
            continue;
        }
        const QStringView written = m.captured(text, 1);
        std::optional<qint64> amount;
        if (written == u"半") {
            amount = 30;
        } else if (auto decimal = TimeParseText::parseDecimal(written)) {
            amount = decimal;
        } else {
            // The pattern accepts any run of numeral characters, so this can still come back
            // empty, and the match is then passed over.
            amount = chineseToNumber(written);
        }
        const QString unit = normalizeUnit(m.captured(text, 2));
        // An advance beyond the 64-bit range of milliseconds is no amount at all.
        if (!amount || *amount > std::numeric_limits<qint64>::max() / unitMilliseconds(unit)) {
            continue;
        }
        // Marked only once accepted, so a rejected phrase leaves its characters free for the
        // matchers that run later.
        used.mark(m.start, m.end);
        ReminderMatch match;
        match.text = text.sliced(m.start, m.end - m.start).toString();
        match.start = static_cast<int>(m.start);
        // The pattern's end is exclusive and the match's is inclusive: "提前10分钟提醒" at 0 has m.end 8
        // and end 7.
        match.end = static_cast<int>(m.end - 1);
        match.amount = amount;
        match.unit = unit;
        return match;
    }
}

} // namespace tarnwick
