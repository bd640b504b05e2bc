#pragma once

#include "core/timeparse/HighlightRange.h"
#include "core/timeparse/TitleAnalysis.h"
#include "core/timeparse/TitleSpan.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

namespace tarnwick {

// The analysis behind the task title field: "#" tags, recognised time and reminder phrases
// outside them, the title to save without those parts, and the coloured pieces to draw.
// A tag is "#" and the longest run of non-whitespace after it (further "#" included).
class TitleAnalyzer
{
public:
    // Every "#" word of the text, a "#" alone included, as `tag` ranges in order.
    static QList<HighlightRange> findTagRanges(QStringView text);

    // Tags always; recognition only when `recognise` (task mode, date and time not chosen by
    // hand). Each recognition entry point reads the clock for itself unless `now` is given.
    static TitleAnalysis analyze(const QString &text, bool recognise);
    static TitleAnalysis analyze(const QString &text, bool recognise, const QDateTime &now);

    // True when [start, end] (inclusive) shares a character with a tag range.
    static bool overlapsTag(int start, int end, const QList<HighlightRange> &tagRanges);

    // The title to save: tags (a "#" alone too) and the phrases of `last` cut out, whitespace
    // runs made one blank, both ends trimmed.
    static QString textWithoutLabels(QStringView text, const TitleAnalysis &last);

    // Tags and the phrases of `last`, ordered by start.
    static QList<HighlightRange> highlightRanges(QStringView text, const TitleAnalysis &last);
    // The pieces that draw the title: plain text between coloured spans; joined, they are `text`.
    static QList<TitleSpan> buildSpans(QStringView text, const TitleAnalysis &last);
};

} // namespace tarnwick
