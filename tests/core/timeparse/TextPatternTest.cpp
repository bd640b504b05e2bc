/*
 * Compares TextPattern with QRegularExpression on random texts, over a table of pattern shapes and
 * a table of text fragments. Each text is searched three ways, on the plain string, on its
 * CompactText and on the CompactText with a start bound, and the engine's successive matches are
 * the reference. All three searches share one moving start position, so a wrong match end also
 * upsets the steps after it.
 */
#include "core/timeparse/TextPattern.h"
#include "core/timeparse/CompactText.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
// The pattern shapes of the recogniser.
const char16_t *const kPatterns[] = {
    u"明年(\\d{1,2})月(\\d{1,2})[日号]",
    u"下个月(\\d{1,2})[日号]",
    u"(\\d{4})年(\\d{1,2})月(\\d{1,2})[日号]",
    u"(\\d{1,2})月(\\d{1,2})[日号]",
    u"(\\d{1,2})[日号]",
    u"(\\d+)小时(\\d+)分钟后",
    u"([零〇一二三四五六七八九十两]+)小时([零〇一二三四五六七八九十两]+)分后",
    u"(\\d+)小时([零〇一二三四五六七八九十两]+)分钟后",
    u"(一个半|1个半)小时后",
    u"([一二三四五六七八九十两]+个半)小时后",
    u"(\\d+个半)小时后",
    u"[一二三四五六七八九十两]+个小时后",
    u"\\d+天后",
    u"(\\d{1,2}):(\\d{2})",
    u"([一二三四五六七八九十两]+)[点时]半",
    u"([一二三四五六七八九十两]+)[点时]([一二三四五六七八九十零两]+)分",
    u"([一二三四五六七八九十两]+)[点时]([一二三四五六七八九十零两]+)",
    u"(\\d{1,2})[点时](\\d{1,2})分",
    u"(\\d{1,2})[点时](\\d{1,2})",
    u"(\\d{1,2})[点时]([一二三四五六七八九十零两]+)",
    u"([一二三四五六七八九十两]+)[点时](钟)?",
    u"(\\d{1,2})[点时](钟)?",
    u"提前(\\d+|[一二三四五六七八九十两半]+)(天|小时|分钟|时|分)提醒(?:我)?",
};

// Fragments of the patterns, plus an "x" that no pattern contains. Glued at random they give many
// near misses, such as a number with its unit cut off.
const char16_t *const kPatternPieces[] = {
    u"1",
    u"2",
    u"0",
    u"3",
    u"12",
    u"123",
    u"2025",
    u"一",
    u"三三",
    u"三",
    u"十",
    u"两",
    u"零",
    u"半",
    u"个",
    u"小时",
    u"分钟",
    u"分",
    u"后",
    u"点",
    u"时",
    u"钟",
    u"月",
    u"日",
    u"号",
    u"年",
    u":",
    u"提前",
    u"提醒",
    u"我",
    u"天",
    u"明年",
    u"下个月",
    u"x",
};
} // namespace

// The pattern matcher finds the same successive matches and groups as a backtracking
// regular-expression engine on every pattern shape the recogniser uses, also through the indexed
// search of a compact title and with a bound on where a match may start; its quick refusal
// never refuses a text the engine finds a match in.
TEST(TextPattern, AgreesWithRegularExpressions)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(20250115);
    for (const char16_t *source : kPatterns) {
        const TextPattern pattern { QStringView(source) };
        const QRegularExpression regex(QString::fromUtf16(source));
        ASSERT_TRUE(regex.isValid());
        for (int round = 0; round < 1500; ++round) {
            QString text;
            // The upper bound is exclusive: 1 to 13 pieces, so the text is never empty.
            const int pieces = random.bounded(1, 14);
            for (int i = 0; i < pieces; ++i) {
                text += QString::fromUtf16(kPatternPieces[random.bounded(int(std::size(kPatternPieces)))]);
            }
            if (round % 4 == 0) {
                text.prepend(QString(60, u'x')); // past the indexed length of a compact title
            }
            const CompactText compact(text);
            // Checked in one direction only: mayMatch may say yes to a text without a match, but a
            // no must be right.
            if (regex.match(text).hasMatch()) {
                EXPECT_TRUE(pattern.mayMatch(compact))
                    << QString::fromUtf16(source).toStdString() << " in " << text.toStdString();
            }
            auto expected = regex.globalMatch(text);
            qsizetype from = 0;
            while (true) {
                const TextPattern::Match m = pattern.search(text, from);
                const TextPattern::Match indexed = pattern.search(compact, from);
                EXPECT_EQ(indexed.start, m.start);
                EXPECT_EQ(indexed.end, m.end);
                // The bound limits the start of a match, not its end, and is exclusive: a match
                // starting at 5 is found with a bound of 6 and gives -1 with 5. The + 1 lets the
                // bound reach the text's length.
                const qsizetype before = random.bounded(int(text.size()) + 1);
                const TextPattern::Match bounded = pattern.search(compact, from, before);
                EXPECT_EQ(bounded.start, m.isValid() && m.start < before ? m.start : -1)
                    << QString::fromUtf16(source).toStdString() << " in " << text.toStdString() << " before "
                    << before;
                // Once the engine has run out, the matcher must have nothing left either.
                if (!expected.hasNext()) {
                    EXPECT_FALSE(m.isValid())
                        << QString::fromUtf16(source).toStdString() << " in " << text.toStdString();
                    break;
                }
                const QRegularExpressionMatch e = expected.next();
                ASSERT_TRUE(m.isValid())
                    << QString::fromUtf16(source).toStdString() << " in " << text.toStdString();
                // Group 0 is the whole match and is not in captureCount, hence the <=. A group
                // that took no part has position -1 in the engine, as (钟)? does in "三点", and the
                // matcher must report the same.
                for (int g = 0; g <= regex.captureCount(); ++g) {
                    EXPECT_EQ(m.capturedStart(g), e.capturedStart(g))
                        << QString::fromUtf16(source).toStdString() << " in " << text.toStdString();
                    EXPECT_EQ(m.capturedEnd(g), e.capturedEnd(g));
                }
                // Going on from the end of the match mirrors globalMatch. No pattern here can
                // match an empty text, so the position grows each time and the loop ends.
                from = m.end;
            }
        }
    }
}
