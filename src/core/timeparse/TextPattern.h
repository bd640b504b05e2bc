#pragma once

#include "core/timeparse/CompactText.h"

#include <QString>
#include <QStringView>

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace tarnwick {

// A small matcher for the fixed patterns of the time-phrase recogniser, written in the usual
// regular-expression notation: literal characters, "\d" (ASCII digits), character sets "[...]"
// of literal characters, capturing "( )" and non-capturing "(?: )" groups with alternatives
// "|", and the quantifiers "+", "?", "{n}" and "{m,n}" ("?" only on a group).
//
// A repeated character set never gives characters back. Every pattern of the recogniser follows
// a repeated set with a character outside the set, or ends there, so giving back could never
// turn a failure into a match; refusing to do it keeps every search linear in the length of the
// text, even on a title made of ten thousand digits.
class TextPattern
{
public:
    static constexpr int kMaxGroups = 4;

    struct Match
    {
        qsizetype start = -1;
        qsizetype end = -1; // exclusive
        // Start and exclusive end of each group, group 0 being the whole match; -1 when unset.
        std::array<qsizetype, 2 * (kMaxGroups + 1)> bounds {};

        bool isValid() const { return start >= 0; }
        qsizetype capturedStart(int group) const { return bounds[2 * group]; }
        qsizetype capturedEnd(int group) const { return bounds[2 * group + 1]; }
        qsizetype capturedLength(int group) const { return capturedEnd(group) - capturedStart(group); }
        QStringView captured(QStringView text, int group) const
        {
            return capturedStart(group) < 0 ? QStringView()
                                            : text.sliced(capturedStart(group), capturedLength(group));
        }
    };

    explicit TextPattern(QStringView pattern);
    TextPattern(const TextPattern &) = delete;
    TextPattern &operator=(const TextPattern &) = delete;
    TextPattern(TextPattern &&) = default;

    // The leftmost match that starts at `from` or later and before `before`; an invalid match
    // when there is none. A caller that already holds a match at some index passes it as
    // `before`: a match starting there or later could not win, so it is not looked for.
    Match search(QStringView text, qsizetype from = 0, qsizetype before = kNoLimit) const;
    // The same, trying only the positions where the first character of a match can stand.
    Match search(const CompactText &text, qsizetype from = 0, qsizetype before = kNoLimit) const;

    static constexpr qsizetype kNoLimit = std::numeric_limits<qsizetype>::max();
    // False when a text with these key characters (KeyChars) cannot hold a match. Inline: most
    // of the dozens of patterns tried on a title stop here.
    bool mayMatch(quint64 textKeys) const
    {
        if ((m_allOf & ~textKeys) != 0) {
            return false;
        }
        for (const quint64 keys : m_anyOf) {
            if ((keys & textKeys) == 0) {
                return false;
            }
        }
        return true;
    }
    // The same for one text, which must also have the neighbours every match has next to each
    // other ("天后" for "\d+天后"; a digit right before "点" for "(\d{1,2})点"). Most titles
    // hold the characters of many patterns, but seldom in the right order.
    bool mayMatch(const CompactText &text) const
    {
        return mayMatch(text.keys()) && (m_neighbours.empty() || hasNeighbours(text));
    }

    const QString &pattern() const { return m_pattern; }

private:
    struct Node
    {
        bool group = false;
        bool digits = false; // the set is "\d"
        QString chars; // members of a set
        quint64 keys = 0; // the members as key characters, when every member is one (no digit)
        int min = 1;
        int max = 1; // -1: unbounded
        int capture = -1; // group number of a capturing group
        std::vector<std::vector<Node>> alternatives;

        bool contains(char16_t c) const;
    };
    using Sequence = std::vector<Node>;
    struct Frame;
    struct State;

    std::vector<Sequence> parseAlternatives(QStringView pattern, qsizetype &pos);
    Sequence parseSequence(QStringView pattern, qsizetype &pos);
    void collectRequirements(const Sequence &seq);
    void collectNeighbours(const Sequence &seq);
    bool hasNeighbours(const CompactText &text) const;
    // The key characters the first or last character of a match of a node or sequence is one
    // of; 0 when that is not known (an optional part, or characters without keys).
    static quint64 firstKeys(const Sequence &seq);
    static quint64 lastKeys(const Sequence &seq);
    static quint64 edgeKeys(const Node &node, bool first);
    static bool matchSequence(
        const Sequence &seq, size_t index, qsizetype pos, const Frame *next, State &state);
    bool attempt(State &state, qsizetype pos) const;
    bool attemptFlat(State &state, qsizetype pos) const;
    void flatten();
    // Where the next attempt may start after a failed one at `pos`.
    qsizetype nextStart(QStringView text, qsizetype pos) const;

    QString m_pattern;
    Sequence m_top;
    int m_groupCount = 0;
    // A set that every match starts with (lets the search skip hopeless positions), and whether
    // it is an unbounded run: a failed attempt inside such a run fails for the rest of the run.
    const Node *m_firstSet = nullptr;
    bool m_firstSetIsRun = false;
    quint64 m_firstSetKeys = 0; // the key characters of the first set, when it has them
    // A pattern that is a plain sequence of sets, each perhaps alone in a group (no alternatives),
    // matches without recursion: its sets in order with the group each one closes.
    struct FlatStep
    {
        const Node *set;
        int min;
        int max;
        int capture; // group the set stands alone in, or -1
    };
    std::vector<FlatStep> m_flat;
    bool m_isFlat = false;
    // Key characters a text must hold for a match: all of `m_allOf`, and one of each `m_anyOf`.
    quint64 m_allOf = 0;
    std::vector<quint64> m_anyOf;
    // Pairs of key sets whose characters stand next to each other in every match, in this order.
    std::vector<std::pair<quint64, quint64>> m_neighbours;
};

} // namespace tarnwick
