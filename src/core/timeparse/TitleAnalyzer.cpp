/*
 * Splits a title into "#" tags and recognised phrases, then uses that result to cut them out or
 * colour them. Analysis finds the tags first, because phrases that share a character with a tag
 * are dropped. highlightRanges scans the given text for tags afresh but takes the phrases from the
 * earlier analysis, whose positions may not fit this text; textWithoutLabels and buildSpans
 * therefore clamp each range. Phrase ends are inclusive, while highlight ranges are half-open.
 */
#include "core/timeparse/TitleAnalyzer.h"

#include "core/timeparse/LinearTimeNLPUtil.h"
#include "core/timeparse/TimeParseText.h"

#include <algorithm>
#include <optional>

namespace tarnwick {

namespace {

// A phrase that overlaps a tag even partly is dropped whole, not shortened.
template <typename Expression>
QList<Expression> outsideTags(const QList<Expression> &expressions, const QList<HighlightRange> &tagRanges)
{
    QList<Expression> kept;
    for (const Expression &e : expressions) {
        if (!TitleAnalyzer::overlapsTag(e.start, e.end, tagRanges)) {
            kept.append(e);
        }
    }
    return kept;
}

TitleAnalysis analyzeWith(const QString &text, bool recognise, const std::optional<QDateTime> &now)
{
    TitleAnalysis analysis;
    for (const HighlightRange &range : TitleAnalyzer::findTagRanges(text)) {
        // Each range starts with its "#", so the slice is valid; a lone "#" leaves an empty tag
        // and is skipped here, though findTagRanges still reports it.
        const QString tag = range.text.sliced(1);
        if (!tag.isEmpty()) {
            analysis.tags.append(tag);
            analysis.tagRanges.append(range);
        }
    }
    if (recognise) {
        analysis.timeExpressions = outsideTags(now ? LinearTimeNLPUtil::parseWithPositions(text, *now)
                                                   : LinearTimeNLPUtil::parseWithPositions(text),
            analysis.tagRanges);
        analysis.reminderExpressions = outsideTags(
            now ? LinearTimeNLPUtil::parseReminders(text, *now) : LinearTimeNLPUtil::parseReminders(text),
            analysis.tagRanges);
    }
    return analysis;
}

} // namespace

QList<HighlightRange> TitleAnalyzer::findTagRanges(QStringView text)
{
    QList<HighlightRange> ranges;
    qsizetype at = text.indexOf(u'#');
    while (at >= 0) {
        qsizetype end = at + 1;
        while (end < text.size() && !TimeParseText::isSpace(text[end].unicode())) {
            ++end;
        }
        ranges.append({ static_cast<int>(at), static_cast<int>(end), HighlightType::tag,
            text.sliced(at, end - at).toString() });
        // Resuming at the end keeps a later "#" inside the word part of the same tag: "#a#b" is
        // one range, [0, 4).
        at = text.indexOf(u'#', end);
    }
    return ranges;
}

TitleAnalysis TitleAnalyzer::analyze(const QString &text, bool recognise)
{
    return analyzeWith(text, recognise, std::nullopt);
}

TitleAnalysis TitleAnalyzer::analyze(const QString &text, bool recognise, const QDateTime &now)
{
    return analyzeWith(text, recognise, now);
}

bool TitleAnalyzer::overlapsTag(int start, int end, const QList<HighlightRange> &tagRanges)
{
    // `end` is inclusive and tag.end exclusive, hence `<=` and `<`: against a tag [2, 4), a phrase
    // from 1 to 2 overlaps and one from 4 to 5 does not.
    return std::any_of(tagRanges.begin(), tagRanges.end(),
        [&](const HighlightRange &tag) { return tag.start <= end && start < tag.end; });
}

QList<HighlightRange> TitleAnalyzer::highlightRanges(QStringView text, const TitleAnalysis &last)
{
    QList<HighlightRange> ranges = findTagRanges(text);
    for (const TimeExpression &e : last.timeExpressions) {
        ranges.append({ e.start, e.end + 1, HighlightType::time, e.text });
    }
    for (const ReminderExpression &e : last.reminderExpressions) {
        ranges.append({ e.start, e.end + 1, HighlightType::reminder, e.text });
    }
    // Stable, so at an equal start a tag stays before a time phrase, and that before a reminder;
    // buildSpans then gives the shared characters to the earlier one.
    std::stable_sort(ranges.begin(), ranges.end(),
        [](const HighlightRange &a, const HighlightRange &b) { return a.start < b.start; });
    return ranges;
}

QString TitleAnalyzer::textWithoutLabels(QStringView text, const TitleAnalysis &last)
{
    // Ranges are cut from the last to the first so earlier positions stay valid; ranges that
    // overlap (only an analysis of another text can give them) are cut as one.
    QList<HighlightRange> ranges = highlightRanges(text, last);
    QList<std::pair<qsizetype, qsizetype>> cuts;
    for (const HighlightRange &r : ranges) {
        const qsizetype start = std::clamp<qsizetype>(r.start, 0, text.size());
        const qsizetype end = std::clamp<qsizetype>(r.end, start, text.size());
        if (!cuts.isEmpty() && start < cuts.last().second) {
            cuts.last().second = std::max(cuts.last().second, end);
        } else {
            cuts.append({ start, end });
        }
    }
    QString out = text.toString();
    for (auto it = cuts.crbegin(); it != cuts.crend(); ++it) {
        // A blank replaces each cut so the words around it don't fuse; simplifySpaces then removes
        // the surplus, and "a #b c" ends as "a c".
        out.replace(it->first, it->second - it->first, u' ');
    }
    return TimeParseText::simplifySpaces(out);
}

QList<TitleSpan> TitleAnalyzer::buildSpans(QStringView text, const TitleAnalysis &last)
{
    QList<TitleSpan> spans;
    qsizetype cursor = 0;
    for (const HighlightRange &r : highlightRanges(text, last)) {
        // The drawn pieces always spell the title: a range is drawn with the title's own
        // characters, and any part of it before the cursor or past the end is left out.
        const qsizetype start = std::clamp<qsizetype>(r.start, cursor, text.size());
        const qsizetype end = std::clamp<qsizetype>(r.end, start, text.size());
        if (start == end) {
            continue;
        }
        if (cursor < start) {
            spans.append({ text.sliced(cursor, start - cursor).toString(), std::nullopt });
        }
        spans.append({ text.sliced(start, end - start).toString(), r.type });
        // Later ranges are clamped to this cursor, so after [0, 4) a range [2, 6) colours only 4
        // and 5.
        cursor = end;
    }
    if (cursor < text.size()) {
        spans.append({ text.sliced(cursor).toString(), std::nullopt });
    }
    return spans;
}

} // namespace tarnwick
