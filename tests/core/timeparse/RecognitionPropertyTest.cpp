#include "core/timeparse/LinearTimeNLPUtil.h"
#include "core/timeparse/TitleAnalyzer.h"

#include "TimeParseTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace Qt::StringLiterals;

namespace {

// Pieces of titles: phrases of the recogniser's grammar, their fragments, fillers, whitespace of
// every kind, tags, emoji, lone surrogates and runs of digits and numerals.
const char16_t *const kPieces[] = {
    u"明天",
    u"后天",
    u"大后天",
    u"今天",
    u"下周一",
    u"本周日",
    u"周三",
    u"星期天",
    u"周末",
    u"明年",
    u"下个月",
    u"下下个月",
    u"3月5号",
    u"2025年3月5日",
    u"20号",
    u"31号",
    u"3天后",
    u"2个月后",
    u"三个小时后",
    u"1小时30分钟后",
    u"一个半小时后",
    u"半小时后",
    u"10年后",
    u"下午",
    u"早上",
    u"今晚",
    u"明早",
    u"中午",
    u"晚上",
    u"凌晨",
    u"明早上",
    u"今晚上",
    u"上",
    u"上班",
    u"3点",
    u"八点半",
    u"10:30",
    u"十点零五",
    u"二十四点",
    u"三点钟",
    u"24点",
    u"提醒我",
    u"提醒",
    u"提前10分钟提醒我",
    u"提前半小时提醒",
    u"提前两天提醒",
    u"提前",
    u"开会",
    u"写报告",
    u"，",
    u"和",
    u"#",
    u"#工作",
    u" ",
    u"\t",
    u"\u3000",
    u"\n",
    u"\u00a0",
    u"\uFEFF",
    u"😀",
    u"\xD800",
    u"\xDC00",
    u"点",
    u"时",
    u"分",
    u"号",
    u"月",
    u"年",
    u"后",
    u"个",
    u"半",
    u"十",
    u"两",
    u"零",
    u"9",
    u"0",
    u"99",
    u":",
};

QString randomTitle(QRandomGenerator &random)
{
    QString title;
    const int pieces = random.bounded(0, 12);
    for (int i = 0; i < pieces; ++i) {
        title += QString::fromUtf16(kPieces[random.bounded(int(std::size(kPieces)))]);
    }
    return title;
}

void checkInvariants(const QString &title, const QDateTime &now)
{
    const auto times = LinearTimeNLPUtil::parseWithPositions(title, now);
    const auto reminders = LinearTimeNLPUtil::parseReminders(title, now);
    ASSERT_LE(times.size(), 1);
    ASSERT_LE(reminders.size(), 1);
    for (const TimeExpression &t : times) {
        ASSERT_TRUE(t.start >= 0 && t.start <= t.end && t.end < title.size());
        EXPECT_EQ(t.text, title.mid(t.start, t.end - t.start + 1));
        EXPECT_TRUE(t.dateTime.isValid());
    }
    for (const ReminderExpression &r : reminders) {
        ASSERT_TRUE(r.start >= 0 && r.start <= r.end && r.end < title.size());
        EXPECT_EQ(r.text, title.mid(r.start, r.end - r.start + 1));
        EXPECT_GE(r.advanceMs, 0);
        // A reminder comes only with a recognised time, and never shares its characters.
        ASSERT_EQ(times.size(), 1);
        EXPECT_TRUE(r.end < times[0].start || times[0].end < r.start);
    }
    const TitleAnalysis analysis = TitleAnalyzer::analyze(title, true, now);
    QString drawn;
    for (const TitleSpan &span : TitleAnalyzer::buildSpans(title, analysis)) {
        drawn += span.text;
    }
    EXPECT_EQ(drawn, title);
    const QString saved = TitleAnalyzer::textWithoutLabels(title, analysis);
    EXPECT_EQ(saved, TimeParseText::simplifySpaces(saved));
}

} // namespace

// On generated titles: at most one result per list, texts equal the title between start and
// end, a reminder only with a time, drawn pieces spell the title, and nothing crashes.
TEST(RecognitionProperty, GeneratedTitlesKeepInvariants)
{
    QRandomGenerator random(7101);
    const QDateTime base = local("2024-01-01 00:00");
    for (int i = 0; i < 4000; ++i) {
        const QString title = randomTitle(random);
        // Any minute of two years, leap day and month ends included.
        const QDateTime now = base.addSecs(qint64(random.bounded(2 * 366 * 24 * 60)) * 60);
        SCOPED_TRACE(title.toStdString() + " at " + show(now).toStdString());
        checkInvariants(title, now);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Huge titles (long digit and numeral runs, repeated phrases, 10,000 characters) are answered
// without overflow or crash.
TEST(RecognitionProperty, LongTitles)
{
    const QDateTime now = wednesday();
    const QString longTitles[] = {
        QString(10000, u'9'),
        QString(9990, u'1') + u"小时20分钟后"_s,
        QString(5000, u'三') + u"点"_s + QString(4000, u'十') + u"分"_s,
        u"提前"_s + QString(9000, u'7') + u"天提醒我明天"_s,
        u"明天下午3点"_s.repeated(1500),
        u"提前"_s.repeated(5000) + u"3天提醒明天"_s,
        QString(10000, QChar(0xD800)),
        u"#"_s.repeated(3000) + u"明天"_s,
        u"明天"_s + QString(10000, u'\u3000') + u"下午3点"_s,
    };
    for (const QString &title : longTitles) {
        checkInvariants(title, now);
    }
    const auto spaced = LinearTimeNLPUtil::parseWithPositions(longTitles[8], now);
    ASSERT_EQ(spaced.size(), 1);
    EXPECT_EQ(spaced[0].end, 10005);
}
