#pragma once

#include "core/timeparse/CompactText.h"
#include "core/timeparse/SearchWord.h"
#include "core/timeparse/TextPattern.h"

#include <QStringView>
#include <QVarLengthArray>

#include <utility>

namespace tarnwick {

// The indexes of the compact title that matches of one recognition already hold. A matcher
// accepts only a match that touches none of them and marks what it accepts, so the matchers
// never share a character.
class UsedPositions
{
public:
    // True when no index in [start, end) is used.
    bool isFree(qsizetype start, qsizetype end) const;
    void mark(qsizetype start, qsizetype end);
    void clear() { m_spans.clear(); }

    // The first occurrence of `word` that covers no used index, trying overlapping occurrences
    // too; -1 when there is none or it starts at `before` or later (where it could not beat a
    // candidate the caller holds).
    qsizetype findFirstUnusedWord(
        const CompactText &text, const SearchWord &word, qsizetype before = TextPattern::kNoLimit) const
    {
        return before > 0 && text.mayContain(word.keys) ? findWord(text, word, before) : -1;
    }
    // The first match of `pattern`, in the order a global search yields them, whose span is free;
    // an invalid match when there is none or it starts at `before` or later.
    TextPattern::Match findFirstUnusedMatch(
        const CompactText &text, const TextPattern &pattern, qsizetype before = TextPattern::kNoLimit) const
    {
        return before > 0 && pattern.mayMatch(text) ? findMatch(text, pattern, before) : TextPattern::Match();
    }

private:
    // The searches themselves, once the key characters show that a hit is possible.
    qsizetype findWord(const CompactText &text, const SearchWord &word, qsizetype before) const;
    TextPattern::Match findMatch(const CompactText &text, const TextPattern &pattern, qsizetype before) const;

    // Half-open spans; a handful at most (one per matcher).
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> m_spans;
};

} // namespace tarnwick
