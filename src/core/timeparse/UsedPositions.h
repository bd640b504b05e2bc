#pragma once

#include "core/timeparse/TextPattern.h"

#include <QStringView>

#include <utility>
#include <vector>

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
    void unmark(qsizetype start, qsizetype end);
    void clear() { m_spans.clear(); }

    // The first occurrence of `word` that covers no used index, trying overlapping occurrences
    // too; -1 when there is none.
    qsizetype findFirstUnusedWord(QStringView text, QStringView word) const;
    // The first match of `pattern`, in the order a global search yields them, whose span is free.
    TextPattern::Match findFirstUnusedMatch(QStringView text, const TextPattern &pattern) const;

private:
    // Half-open spans; a handful at most (one per matcher).
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;
};

} // namespace tarnwick
