/*
 * Finds the first occurrence of a word or pattern that avoids the indexes already claimed. The
 * searches only read the claimed spans, so a caller must mark a hit before the next search for it
 * to count. Spans are half-open throughout.
 */
#include "core/timeparse/UsedPositions.h"

#include <bit>

namespace tarnwick {

bool UsedPositions::isFree(qsizetype start, qsizetype end) const
{
    for (const auto &[s, e] : m_spans) {
        if (s < end && start < e) {
            return false;
        }
    }
    return true;
}

void UsedPositions::mark(qsizetype start, qsizetype end)
{
    if (start < end) {
        m_spans.append({ start, end });
    }
}

qsizetype UsedPositions::findWord(
    const CompactText &compact, const SearchWord &searchWord, qsizetype before) const
{
    const QStringView text = compact.view();
    const QStringView word = searchWord.text;
    if (compact.isIndexed() && !searchWord.keyIndexes.empty()) {
        // Bit p of `starts`: the word stands at p.
        quint64 starts = ~quint64(0);
        // Shifting the i-th character's positions right by i lines them up with the word's start:
        // characters at 5 and 6 both give bit 5.
        for (size_t i = 0; i < searchWord.keyIndexes.size(); ++i) {
            starts &= compact.positionsOfKey(searchWord.keyIndexes[i]) >> i;
        }
        // A shift by 64 would be undefined, and from 64 on no bit needs masking; a `before` of 3
        // keeps starts 0 to 2.
        if (before < 64) {
            starts &= (quint64(1) << std::max<qsizetype>(before, 0)) - 1;
        }
        for (; starts != 0; starts &= starts - 1) {
            const qsizetype at = std::countr_zero(starts);
            if (isFree(at, at + word.size())) {
                return at;
            }
        }
        return -1;
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from);
        if (at < 0 || at >= before) {
            return -1;
        }
        if (isFree(at, at + word.size())) {
            return at;
        }
        from = at + 1;
    }
}

TextPattern::Match UsedPositions::findMatch(
    const CompactText &compact, const TextPattern &pattern, qsizetype before) const
{
    qsizetype from = 0;
    while (true) {
        const TextPattern::Match match = pattern.search(compact, from, before);
        if (!match.isValid() || isFree(match.start, match.end)) {
            return match;
        }
        // Continues past the whole rejected match, unlike findWord, which moves on by one index.
        from = match.end;
    }
}

} // namespace tarnwick
