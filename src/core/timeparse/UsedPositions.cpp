#include "core/timeparse/UsedPositions.h"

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
        m_spans.emplace_back(start, end);
    }
}

void UsedPositions::unmark(qsizetype start, qsizetype end)
{
    std::vector<std::pair<qsizetype, qsizetype>> kept;
    for (const auto &[s, e] : m_spans) {
        if (e <= start || end <= s) {
            kept.emplace_back(s, e);
            continue;
        }
        if (s < start) {
            kept.emplace_back(s, start);
        }
        if (end < e) {
            kept.emplace_back(end, e);
        }
    }
    m_spans = std::move(kept);
}

qsizetype UsedPositions::findFirstUnusedWord(QStringView text, QStringView word) const
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from);
        if (at < 0) {
            return -1;
        }
        if (isFree(at, at + word.size())) {
            return at;
        }
        from = at + 1;
    }
}

TextPattern::Match UsedPositions::findFirstUnusedMatch(QStringView text, const TextPattern &pattern) const
{
    qsizetype from = 0;
    while (true) {
        const TextPattern::Match match = pattern.search(text, from);
        if (!match.isValid() || isFree(match.start, match.end)) {
            return match;
        }
        from = match.end;
    }
}

} // namespace tarnwick
