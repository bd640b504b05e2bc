/*
 * Compiles a small regular-expression notation into a tree of nodes and finds the leftmost match
 * in a text. The constructor parses the pattern once and derives what lets mayMatch refuse a text
 * early: required key characters and pairs of neighbours. It also works out the first set, by
 * which search skips starting positions, and a flat list of steps for patterns whose groups each
 * hold just one set. Each start then goes through attempt, which runs the flat steps or else the
 * recursive matchSequence. The steps and the first set point into the node tree, so the tree must
 * stay unchanged after construction.
 */
#include "core/timeparse/TextPattern.h"

#include "core/timeparse/CompactText.h"
#include "core/timeparse/KeyChars.h"
#include "core/timeparse/TimeParseText.h"

#include <bit>

namespace tarnwick {

// Frames are locals of running matchSequence calls, linked from the innermost group outwards, so
// the pointers hold only during the match.
struct TextPattern::Frame
{
    // Where matching goes on once the current sequence is through.
    const Sequence *seq;
    size_t index;
    const Frame *next;
    // The group that the current sequence closes, and where it opened.
    int capture;
    qsizetype openedAt;
};

struct TextPattern::State
{
    QStringView text;
    Match match;
};

bool TextPattern::Node::contains(char16_t c) const
{
    if (digits) {
        return TimeParseText::isDigit(c);
    }
    // The mask is set only if every member has a bit of its own, so one test decides membership
    // exactly.
    if (keys != 0) {
        return (KeyChars::of(c) & keys) != 0;
    }
    return chars.contains(QChar(c));
}

TextPattern::TextPattern(QStringView pattern)
    : m_pattern(pattern.toString())
{
    qsizetype pos = 0;
    auto alternatives = parseAlternatives(pattern, pos);
    Q_ASSERT(pos == pattern.size());
    Q_ASSERT(alternatives.size() == 1);
    Q_ASSERT(m_groupCount <= kMaxGroups);
    m_top = std::move(alternatives.front());
    collectRequirements(m_top);
    collectNeighbours(m_top);
    flatten();

    if (!m_top.empty()) {
        const Node *first = &m_top.front();
        // Looks through one group only, and only if it must match and has a single alternative;
        // otherwise a match could begin with something else. For "(\d{1,2})点" the first set is
        // "\d".
        if (first->group && first->alternatives.size() == 1 && !first->alternatives.front().empty()
            && first->min == 1) {
            first = &first->alternatives.front().front();
        }
        if (!first->group && first->min >= 1) {
            m_firstSet = first;
            m_firstSetIsRun = first->max < 0;
            m_firstSetKeys = first->digits ? KeyChars::kDigit : first->keys;
        }
    }
}

void TextPattern::collectRequirements(const Sequence &seq)
{
    for (const Node &node : seq) {
        if (node.min == 0) {
            continue;
        }
        if (node.group) {
            if (node.alternatives.size() == 1) {
                collectRequirements(node.alternatives.front());
            }
            continue;
        }
        const quint64 keys = node.digits ? KeyChars::kDigit : node.keys;
        if (keys == 0) {
            continue;
        }
        // keys & (keys - 1) clears the lowest bit, so zero means a single key: 0b0100 & 0b0011 is
        // 0, but 0b0110 & 0b0101 leaves 0b0100 and goes to m_anyOf.
        if ((keys & (keys - 1)) == 0) {
            m_allOf |= keys;
        } else {
            m_anyOf.push_back(keys);
        }
    }
}

quint64 TextPattern::edgeKeys(const Node &node, bool first)
{
    if (!node.group) {
        return node.digits ? KeyChars::kDigit : node.keys;
    }
    quint64 keys = 0;
    for (const Sequence &alternative : node.alternatives) {
        const quint64 edge = first ? firstKeys(alternative) : lastKeys(alternative);
        // One alternative with an unknown edge makes the whole group unknown; a partial union
        // would refuse texts that match.
        if (edge == 0) {
            return 0;
        }
        keys |= edge;
    }
    return keys;
}

quint64 TextPattern::firstKeys(const Sequence &seq)
{
    return seq.empty() || seq.front().min == 0 ? 0 : edgeKeys(seq.front(), true);
}

quint64 TextPattern::lastKeys(const Sequence &seq)
{
    return seq.empty() || seq.back().min == 0 ? 0 : edgeKeys(seq.back(), false);
}

void TextPattern::collectNeighbours(const Sequence &seq)
{
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
        // An optional node may be absent, which would put other characters side by side, so it
        // forms no pair.
        if (seq[i].min == 0 || seq[i + 1].min == 0) {
            continue;
        }
        const quint64 before = edgeKeys(seq[i], false);
        const quint64 after = edgeKeys(seq[i + 1], true);
        if (before != 0 && after != 0) {
            m_neighbours.emplace_back(before, after);
        }
    }
}

bool TextPattern::hasNeighbours(const CompactText &text) const
{
    if (!text.isIndexed()) {
        return true;
    }
    for (const auto &[before, after] : m_neighbours) {
        // The shift puts each `after` character on the bit of the position before it. In "3点" the
        // digit mask is 0b01 and the "点" mask 0b10, which shifts to 0b01, so the pair is found.
        if ((text.positionsOf(before) & (text.positionsOf(after) >> 1)) == 0) {
            return false;
        }
    }
    return true;
}

// Stops at a ")" or the end and leaves the ")" to the caller; it shares `pos` with parseSequence
// as the two recurse into nested groups.
std::vector<TextPattern::Sequence> TextPattern::parseAlternatives(QStringView pattern, qsizetype &pos)
{
    std::vector<Sequence> alternatives;
    alternatives.push_back(parseSequence(pattern, pos));
    while (pos < pattern.size() && pattern[pos] == u'|') {
        ++pos;
        alternatives.push_back(parseSequence(pattern, pos));
    }
    return alternatives;
}

TextPattern::Sequence TextPattern::parseSequence(QStringView pattern, qsizetype &pos)
{
    Sequence seq;
    while (pos < pattern.size() && pattern[pos] != u'|' && pattern[pos] != u')') {
        Node node;
        const QChar c = pattern[pos++];
        if (c == u'(') {
            node.group = true;
            if (pattern.sliced(pos).startsWith(u"?:")) {
                pos += 2;
            } else {
                // Numbered at the opening bracket, before the inside is parsed, so an outer group
                // gets a lower number than the groups in it.
                node.capture = ++m_groupCount;
            }
            node.alternatives = parseAlternatives(pattern, pos);
            Q_ASSERT(pos < pattern.size() && pattern[pos] == u')');
            ++pos;
        } else if (c == u'[') {
            // There are no ranges and no negation: "-" and "^" are ordinary members.
            while (pos < pattern.size() && pattern[pos] != u']') {
                node.chars.append(pattern[pos++]);
            }
            ++pos;
        } else if (c == u'\\') {
            const QChar escaped = pattern[pos++];
            if (escaped == u'd') {
                node.digits = true;
            } else {
                node.chars = escaped;
            }
        } else {
            node.chars = c;
        }

        if (pos < pattern.size()) {
            const QChar q = pattern[pos];
            if (q == u'+') {
                node.max = -1;
                ++pos;
            } else if (q == u'?') {
                node.min = 0;
                ++pos;
            } else if (q == u'{') {
                const qsizetype close = pattern.indexOf(u'}', pos);
                const QStringView body = pattern.sliced(pos + 1, close - pos - 1);
                const qsizetype comma = body.indexOf(u',');
                node.min = (comma < 0 ? body : body.first(comma)).toInt();
                node.max = comma < 0 ? node.min : body.sliced(comma + 1).toInt();
                pos = close + 1;
            }
        }
        if (!node.group && !node.digits) {
            for (const QChar member : std::as_const(node.chars)) {
                const quint64 key = KeyChars::of(member.unicode());
                // One member without a bit of its own voids the mask. Digits share a bit, so a set
                // with "1" tested by key would also accept "7"; contains compares the characters
                // instead.
                if (key == 0 || key == KeyChars::kDigit) {
                    node.keys = 0;
                    break;
                }
                node.keys |= key;
            }
        }
        // Groups repeat at most once: nothing here needs more, and it keeps matching simple.
        Q_ASSERT(!node.group || node.max == 1);
        seq.push_back(std::move(node));
    }
    return seq;
}

// Runs the rest of the pattern inside the call for each alternative, so a failure further on comes
// back and the next one is tried: for "(a|ab)c" on "abc", "a" fails and "ab" succeeds. Recursion
// depth follows the groups of the pattern, not the length of the text, since sets are consumed in
// a loop.
bool TextPattern::matchSequence(
    const Sequence &seq, size_t index, qsizetype pos, const Frame *next, State &state)
{
    const QStringView text = state.text;
    for (; index < seq.size(); ++index) {
        const Node &node = seq[index];
        if (!node.group) {
            qsizetype count = 0;
            while ((node.max < 0 || count < node.max) && pos + count < text.size()
                && node.contains(text[pos + count].unicode())) {
                ++count;
            }
            if (count < node.min) {
                return false;
            }
            pos += count;
            continue;
        }
        const Frame after { &seq, index + 1, next, node.capture, pos };
        for (const Sequence &alternative : node.alternatives) {
            if (matchSequence(alternative, 0, pos, &after, state)) {
                return true;
            }
        }
        if (node.min > 0) {
            return false;
        }
        // A failed attempt through the group may have stored its bounds before the rest failed; a
        // skipped group must read as unset.
        if (node.capture > 0) {
            state.match.bounds[2 * node.capture] = -1;
            state.match.bounds[2 * node.capture + 1] = -1;
        }
    }
    if (!next) {
        state.match.end = pos;
        return true;
    }
    if (next->capture > 0) {
        state.match.bounds[2 * next->capture] = next->openedAt;
        state.match.bounds[2 * next->capture + 1] = pos;
    }
    return matchSequence(*next->seq, next->index, pos, next->next, state);
}

void TextPattern::flatten()
{
    for (const Node &node : m_top) {
        if (!node.group) {
            m_flat.push_back({ &node, node.min, node.max, -1 });
            continue;
        }
        // A group around one set, "(\d{1,2})" or an optional "(钟)?", is that set with a capture.
        const bool oneSet = node.alternatives.size() == 1 && node.alternatives.front().size() == 1
            && !node.alternatives.front().front().group;
        // An optional set may be flattened only if its own minimum is 1. "(\d{2})?" as a step from
        // 0 to 2 would take the single digit of "5点", where the group must match nothing.
        if (!oneSet || (node.min == 0 && node.alternatives.front().front().min != 1)) {
            m_flat.clear();
            return;
        }
        const Node &set = node.alternatives.front().front();
        m_flat.push_back({ &set, node.min == 0 ? 0 : set.min, set.max, node.capture });
    }
    m_isFlat = true;
}

bool TextPattern::attemptFlat(State &state, qsizetype pos) const
{
    const QStringView text = state.text;
    state.match.bounds.fill(-1);
    for (const FlatStep &step : m_flat) {
        qsizetype count = 0;
        while ((step.max < 0 || count < step.max) && pos + count < text.size()
            && step.set->contains(text[pos + count].unicode())) {
            ++count;
        }
        if (count < step.min) {
            return false;
        }
        // An optional set that took nothing keeps the -1 of an unset group.
        if (step.capture > 0 && count > 0) {
            state.match.bounds[2 * step.capture] = pos;
            state.match.bounds[2 * step.capture + 1] = pos + count;
        }
        pos += count;
    }
    state.match.end = pos;
    return true;
}

bool TextPattern::attempt(State &state, qsizetype pos) const
{
    if (m_isFlat) {
        if (!attemptFlat(state, pos)) {
            return false;
        }
        state.match.start = pos;
        state.match.bounds[0] = pos;
        state.match.bounds[1] = state.match.end;
        return true;
    }
    state.match.bounds.fill(-1);
    if (!matchSequence(m_top, 0, pos, nullptr, state)) {
        return false;
    }
    state.match.start = pos;
    state.match.bounds[0] = pos;
    state.match.bounds[1] = state.match.end;
    return true;
}

qsizetype TextPattern::nextStart(QStringView text, qsizetype pos) const
{
    // After a bounded set the very next position can still match: "(\d{1,2})点" on "123点" fails at
    // 0 and matches at 1.
    if (!m_firstSetIsRun) {
        return pos + 1;
    }
    // Every later start inside this run reaches the same end of the run and fails the same way.
    while (pos < text.size() && m_firstSet->contains(text[pos].unicode())) {
        ++pos;
    }
    // Lies beyond the failed start, as both searches attempt only positions in the first set: for
    // "\d+天" on "123分" it goes from 0 to 3.
    return pos;
}

TextPattern::Match TextPattern::search(QStringView text, qsizetype from, qsizetype before) const
{
    State state { text, {} };
    qsizetype pos = std::max<qsizetype>(from, 0);
    // `before` bounds the start alone; the match itself may run on past it.
    const qsizetype last = std::min(text.size(), before);
    while (pos < last) {
        if (m_firstSet && !m_firstSet->contains(text[pos].unicode())) {
            ++pos;
            continue;
        }
        if (attempt(state, pos)) {
            return state.match;
        }
        pos = nextStart(text, pos);
    }
    return {};
}

TextPattern::Match TextPattern::search(const CompactText &text, qsizetype from, qsizetype before) const
{
    if (!text.isIndexed() || m_firstSetKeys == 0) {
        return search(text.view(), from, before);
    }
    // Gives the bits from p upwards; p of 64 or more is handled apart because such a shift is
    // undefined. With `from` 2 and `before` 5 the positions 2, 3 and 4 remain below.
    const auto from64
        = [](qsizetype p) { return p >= 64 ? quint64(0) : ~quint64(0) << std::max<qsizetype>(p, 0); };
    State state { text.view(), {} };
    quint64 starts = text.positionsOf(m_firstSetKeys) & from64(from) & ~from64(before);
    while (starts != 0) {
        const qsizetype pos = std::countr_zero(starts);
        if (attempt(state, pos)) {
            return state.match;
        }
        // Drops the failed start and, for an unbounded run, the rest of that run, so the loop must
        // end.
        starts &= from64(nextStart(text.view(), pos));
    }
    return {};
}

} // namespace tarnwick
