#include "core/timeparse/TitleAnalyzer.h"

#include "TimeParseTestSupport.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;
using namespace Qt::StringLiterals;

namespace {
QString joined(const QList<TitleSpan> &spans)
{
    QString text;
    for (const TitleSpan &s : spans) {
        text += s.text;
    }
    return text;
}
} // namespace

// "#" words become tags in order, repeats kept; a "#" alone is no tag; a tag runs to whitespace.
TEST(TitleAnalyzer, TagsFromHashWords)
{
    const std::pair<QString, QStringList> cases[] = {
        { u""_s, {} },
        { u"# 开会"_s, {} },
        { u"#工作 写报告 #工作"_s, { u"工作"_s, u"工作"_s } },
        { u"#a#b\tc #d"_s, { u"a#b"_s, u"d"_s } },
        { u"买菜#家\u3000#"_s, { u"家"_s } },
    };
    for (const auto &[title, tags] : cases) {
        EXPECT_EQ(TitleAnalyzer::analyze(title, true, wednesday()).tags, tags) << title.toStdString();
    }
}

// Phrases that touch a tag are dropped; the saved title loses tags and the phrases kept.
TEST(TitleAnalyzer, PhrasesOutsideTagsAndSavedTitle)
{
    struct Case
    {
        QString title;
        bool recognise;
        QString time; // empty: no time phrase kept
        QString reminder;
        QString saved;
    };
    const Case cases[] = {
        { u"#项目 明天 开会"_s, true, u"明天"_s, {}, u"开会"_s },
        { u"#项目明天 开会"_s, true, {}, {}, u"开会"_s },
        { u"明天 #项目"_s, true, u"明天"_s, {}, {} },
        { u"写报告 明天下午3点 #工作 提醒我"_s, true, u"明天下午3点"_s, u"提醒我"_s, u"写报告"_s },
        { u"#明天 提醒我 交稿"_s, true, {}, u"提醒我"_s, u"交稿"_s },
        { u"# 明天  开会"_s, true, u"明天"_s, {}, u"开会"_s },
        { u"明天  开会 #工作"_s, false, {}, {}, u"明天 开会"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const TitleAnalysis analysis = TitleAnalyzer::analyze(c.title, c.recognise, wednesday());
        ASSERT_EQ(analysis.timeExpressions.size(), c.time.isEmpty() ? 0 : 1);
        if (!c.time.isEmpty()) {
            EXPECT_EQ(analysis.timeExpressions[0].text, c.time);
        }
        ASSERT_EQ(analysis.reminderExpressions.size(), c.reminder.isEmpty() ? 0 : 1);
        if (!c.reminder.isEmpty()) {
            EXPECT_EQ(analysis.reminderExpressions[0].text, c.reminder);
        }
        EXPECT_EQ(TitleAnalyzer::textWithoutLabels(c.title, analysis), c.saved);
    }
}

// The drawn pieces colour tags (a "#" alone too), the time and the reminder phrase, and spell
// the title exactly, blanks after tags included.
TEST(TitleAnalyzer, ColouredSpans)
{
    const QString title = u"#工作 提醒我 # 后天下午 x"_s;
    const TitleAnalysis analysis = TitleAnalyzer::analyze(title, true, wednesday());
    const QList<TitleSpan> spans = TitleAnalyzer::buildSpans(title, analysis);
    const QList<TitleSpan> expected = {
        { u"#工作"_s, HighlightType::tag },
        { u" "_s, std::nullopt },
        { u"提醒我"_s, HighlightType::reminder },
        { u" "_s, std::nullopt },
        { u"#"_s, HighlightType::tag },
        { u" "_s, std::nullopt },
        { u"后天下午"_s, HighlightType::time },
        { u" x"_s, std::nullopt },
    };
    EXPECT_EQ(spans, expected);
    EXPECT_EQ(toString(HighlightType::reminder), u"HighlightType.reminder"_s);

    // Without recognition only tags are coloured; an analysis of another text cannot break the
    // pieces or the saved title.
    EXPECT_EQ(joined(TitleAnalyzer::buildSpans(title, TitleAnalyzer::analyze(title, false))), title);
    TitleAnalysis stale = analysis;
    stale.timeExpressions[0].start = 2;
    stale.timeExpressions[0].end = 40;
    EXPECT_EQ(joined(TitleAnalyzer::buildSpans(title, stale)), title);
    EXPECT_EQ(TitleAnalyzer::textWithoutLabels(title, stale), QString());
}
