// Follows the structure of the diff-match-patch library (Apache License 2.0; see TextDiff.h).
#include "core/conflicts/TextDiff.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick {

namespace {

using TextDiffClock = std::chrono::steady_clock;
using TextDiffOp = TextDiff::Op;
using TextDiffPieces = TextDiff::Pieces;

// Substring with the clamping of JavaScript's substring(start, end).
QStringView textDiffSlice(QStringView text, qsizetype start, qsizetype end)
{
    // Positions outside the text move to its nearest edge and a reversed pair is swapped, so
    // slicing "abcdef" from 4 to 2 gives "cd".
    start = std::clamp<qsizetype>(start, 0, text.size());
    end = std::clamp<qsizetype>(end, 0, text.size());
    if (start > end) {
        std::swap(start, end);
    }
    return text.mid(start, end - start);
}

// Builds the result in a string of its own, so a caller may assign it to the very string that one
// of the views points into, as cleanupMerge does with an edit it rotates.
QString textDiffJoin(QStringView first, QStringView second)
{
    QString joined;
    joined.reserve(first.size() + second.size());
    joined.append(first);
    joined.append(second);
    return joined;
}

QStringView textDiffFrom(QStringView text, qsizetype start)
{
    return textDiffSlice(text, start, text.size());
}

// The settings of one comparison, shared by its whole recursion. The deadline is a point in time
// rather than a duration, so nested calls draw on one common budget. The methods pass views of the
// texts around and copy characters only when they create a piece, so the texts must outlive the
// call.
class TextDiffRun
{
public:
    TextDiffRun(bool halfMatch, TextDiffClock::time_point deadline, bool limited)
        : m_halfMatch(halfMatch)
        , m_deadline(deadline)
        , m_limited(limited)
    {
    }

    // Strips what both texts share at their ends, lets compute handle the differing middle and
    // puts the ends back as equalities. For "the cat sat" and "the car sat" the prefix is "the
    // ca", the suffix " sat", and only "t" against "r" is left to compute.
    TextDiffPieces main(QStringView text1, QStringView text2, bool checkLines) const
    {
        if (text1 == text2) {
            TextDiffPieces pieces;
            // Two empty texts give an empty list rather than an equality without text.
            if (!text1.isEmpty()) {
                pieces.append({ TextDiffOp::Equal, text1.toString() });
            }
            return pieces;
        }
        const qsizetype prefixLength = TextDiff::commonPrefix(text1, text2);
        const QStringView prefix = text1.left(prefixLength);
        text1 = text1.mid(prefixLength);
        text2 = text2.mid(prefixLength);
        // The suffix is measured after the prefix is gone, so the two cannot claim the same
        // characters. With "aa" and "aaa" the prefix takes 2, leaving "" and "a" with a suffix of
        // 0; measured on the full texts, the suffix would count those 2 again.
        const qsizetype suffixLength = TextDiff::commonSuffix(text1, text2);
        const QStringView suffix = text1.right(suffixLength);
        text1.chop(suffixLength);
        text2.chop(suffixLength);

        TextDiffPieces pieces = compute(text1, text2, checkLines);
        if (!prefix.isEmpty()) {
            pieces.prepend({ TextDiffOp::Equal, prefix.toString() });
        }
        if (!suffix.isEmpty()) {
            pieces.append({ TextDiffOp::Equal, suffix.toString() });
        }
        // The recursion glues partial lists together, which can leave equalities or edits of the
        // same kind side by side; this joins them.
        TextDiff::cleanupMerge(pieces);
        return pieces;
    }

private:
    bool pastDeadline() const { return m_limited && TextDiffClock::now() > m_deadline; }

    // Expects two texts that differ and share neither their first nor their last character, which
    // main ensures. The cheap special cases come first, and bisect runs only when none of them
    // applies.
    TextDiffPieces compute(QStringView text1, QStringView text2, bool checkLines) const
    {
        if (text1.isEmpty()) {
            return { { TextDiffOp::Insert, text2.toString() } };
        }
        if (text2.isEmpty()) {
            return { { TextDiffOp::Delete, text1.toString() } };
        }
        const bool firstLonger = text1.size() > text2.size();
        const QStringView longText = firstLonger ? text1 : text2;
        const QStringView shortText = firstLonger ? text2 : text1;
        // A match here has text on both sides of it: at either end of the longer text it would
        // have been stripped as a common prefix or suffix. For "xaby" and "ab" the result is
        // Delete x, Equal ab, Delete y.
        const qsizetype at = longText.indexOf(shortText);
        if (at != -1) {
            // The shorter text lies inside the longer one.
            const TextDiffOp op = firstLonger ? TextDiffOp::Delete : TextDiffOp::Insert;
            return { { op, longText.left(at).toString() }, { TextDiffOp::Equal, shortText.toString() },
                { op, longText.mid(at + shortText.size()).toString() } };
        }
        if (shortText.size() == 1) {
            // A single character that is not in the other text: no equality is possible.
            return { { TextDiffOp::Delete, text1.toString() }, { TextDiffOp::Insert, text2.toString() } };
        }
        // Splitting at a long shared stretch saves much work but can miss the smallest difference,
        // so diffMain turns it on only together with a time limit.
        if (m_halfMatch) {
            HalfMatch half;
            if (halfMatch(text1, text2, half)) {
                TextDiffPieces pieces = main(half.text1A, half.text2A, checkLines);
                pieces.append({ TextDiffOp::Equal, half.common.toString() });
                pieces.append(main(half.text1B, half.text2B, checkLines));
                return pieces;
            }
        }
        // Line mode pays off only for longer texts. The flag survives just the half-match split
        // above; line mode and bisect pass false on, so lines are not encoded a second time.
        if (checkLines && text1.size() > 100 && text2.size() > 100) {
            return lineMode(text1, text2);
        }
        return bisect(text1, text2);
    }

    // A split of both texts around a shared stretch: text1 is text1A + common + text1B, and text2
    // is text2A + common + text2B.
    struct HalfMatch
    {
        QStringView text1A, text1B, text2A, text2B, common;
    };

    // The same split named by length instead of by text order; halfMatch maps it back.
    struct HalfMatchCandidate
    {
        QStringView longA, longB, shortA, shortB, common;
        bool found = false;
    };

    // Whether a substring of shortText that begins with the quarter of longText at i is at least
    // half as long as longText.
    static HalfMatchCandidate halfMatchAt(QStringView longText, QStringView shortText, qsizetype i)
    {
        // The seed is a quarter of the longer text, and the caller's minimum length of 4 keeps it
        // from being empty. Each place where it occurs in the shorter text is then extended in
        // both directions, and the longest stretch wins.
        const QStringView seed = textDiffSlice(longText, i, i + longText.size() / 4);
        HalfMatchCandidate best;
        qsizetype bestLength = 0;
        qsizetype j = -1;
        while ((j = shortText.indexOf(seed, j + 1)) != -1) {
            const qsizetype prefixLength = TextDiff::commonPrefix(longText.mid(i), shortText.mid(j));
            const qsizetype suffixLength = TextDiff::commonSuffix(longText.left(i), shortText.left(j));
            if (bestLength < suffixLength + prefixLength) {
                bestLength = suffixLength + prefixLength;
                best.common = shortText.mid(j - suffixLength, suffixLength + prefixLength);
                best.longA = longText.left(i - suffixLength);
                best.longB = longText.mid(i + prefixLength);
                best.shortA = shortText.left(j - suffixLength);
                best.shortB = shortText.mid(j + prefixLength);
            }
        }
        best.found = bestLength * 2 >= longText.size();
        return best;
    }

    // Looks for a shared stretch of at least half the longer text. Such a stretch must cover the
    // second or the third quarter entirely, so two seeds are enough: with 16 characters they start
    // at 4 and 8, and any 8 characters in a row contain 4 to 7 or 8 to 11.
    static bool halfMatch(QStringView text1, QStringView text2, HalfMatch &out)
    {
        const bool firstLonger = text1.size() > text2.size();
        const QStringView longText = firstLonger ? text1 : text2;
        const QStringView shortText = firstLonger ? text2 : text1;
        // A shorter text below half the longer one's length cannot hold such a stretch: 4
        // characters against 10 end here.
        if (longText.size() < 4 || shortText.size() * 2 < longText.size()) {
            return false;
        }
        const HalfMatchCandidate first = halfMatchAt(longText, shortText, (longText.size() + 3) / 4);
        const HalfMatchCandidate second = halfMatchAt(longText, shortText, (longText.size() + 1) / 2);
        if (!first.found && !second.found) {
            return false;
        }
        // When both seeds lead to a stretch the longer one is taken, and the second on a tie.
        const HalfMatchCandidate &best = !second.found   ? first
            : !first.found                               ? second
            : first.common.size() > second.common.size() ? first
                                                         : second;
        // The candidate is sorted by length, but the pieces need the order of the texts; mixing
        // them up would turn deletions into insertions.
        if (firstLonger) {
            out = { best.longA, best.longB, best.shortA, best.shortB, best.common };
        } else {
            out = { best.shortA, best.shortB, best.longA, best.longB, best.common };
        }
        return true;
    }

    // Compares whole lines first and then only the replaced lines by character. Each distinct line
    // is encoded as one character, so the ordinary comparison can run on the two short strings,
    // and the pieces are then decoded to real text.
    TextDiffPieces lineMode(QStringView text1, QStringView text2) const
    {
        QList<QStringView> lines;
        QString chars1, chars2;
        linesToChars(text1, text2, chars1, chars2, lines);
        TextDiffPieces pieces = main(chars1, chars2, false);
        for (TextDiff::Piece &piece : pieces) {
            QString text;
            // Each character is an index into lines here, not text, and stands for a whole line
            // including its line break.
            for (const QChar c : std::as_const(piece.text)) {
                text.append(lines.at(c.unicode()));
            }
            piece.text = text;
        }
        // Lines that match by chance, such as blank ones between large changes, are folded into
        // the edits first, so that the pass below compares larger connected blocks.
        TextDiff::cleanupSemantic(pieces);

        // Compare each run of replaced lines again, character by character.
        pieces.append({ TextDiffOp::Equal, QString() });
        qsizetype pointer = 0;
        qsizetype countDelete = 0;
        qsizetype countInsert = 0;
        QString textDelete;
        QString textInsert;
        // Collects the edits up to the next equality. The empty equality just appended makes sure
        // that a run at the very end is handled as well.
        while (pointer < pieces.size()) {
            switch (pieces.at(pointer).op) {
            case TextDiffOp::Insert:
                ++countInsert;
                textInsert += pieces.at(pointer).text;
                break;
            case TextDiffOp::Delete:
                ++countDelete;
                textDelete += pieces.at(pointer).text;
                break;
            case TextDiffOp::Equal:
                // A run with only deletions or only insertions has nothing to be compared with and
                // stays as it is.
                if (countDelete >= 1 && countInsert >= 1) {
                    // Goes back to the first edit of the run, whose place the finer pieces take.
                    // With edits at 3 and 4 and the equality at 5, pointer becomes 3; after three
                    // new pieces it is 6, which is the equality again.
                    pointer -= countDelete + countInsert;
                    pieces.remove(pointer, countDelete + countInsert);
                    const TextDiffPieces sub = main(textDelete, textInsert, false);
                    for (qsizetype j = 0; j < sub.size(); ++j) {
                        pieces.insert(pointer + j, sub.at(j));
                    }
                    pointer += sub.size();
                }
                countInsert = 0;
                countDelete = 0;
                textDelete.clear();
                textInsert.clear();
                break;
            }
            ++pointer;
        }
        // Removes the empty equality that was appended to end the last run.
        pieces.removeLast();
        return pieces;
    }

    // Each line (with its line break) becomes one character naming its index in lines; index 0
    // is unused. The first text may take 40000 distinct lines and both together 65535: past
    // that, the rest of a text is one last line.
    static void linesToChars(
        QStringView text1, QStringView text2, QString &chars1, QString &chars2, QList<QStringView> &lines)
    {
        // Both texts share this table, so equal lines get the same character in either:
        // "a\nb\na\n" becomes 1, 2, 1 and "b\n" becomes 2. The keys are views into the texts, not
        // copies.
        QHash<QStringView, int> indexOfLine;
        lines.append(QStringView());
        const auto munge = [&](QStringView text, qsizetype maxLines) {
            QString chars;
            qsizetype lineStart = 0;
            qsizetype lineEnd = -1;
            // A last line without a line break ends at the end of the text: "a\nb" gives "a\n" and
            // "b".
            while (lineEnd < text.size() - 1) {
                lineEnd = text.indexOf(u'\n', lineStart);
                if (lineEnd == -1) {
                    lineEnd = text.size() - 1;
                }
                QStringView line = text.mid(lineStart, lineEnd + 1 - lineStart);
                const auto found = indexOfLine.constFind(line);
                if (found != indexOfLine.constEnd()) {
                    chars.append(QChar(char16_t(found.value())));
                } else {
                    // At the limit the remaining text becomes one entry, and setting lineEnd to
                    // the text's size ends the loop. The highest index is thereby 65535, the
                    // largest that fits into one char16_t.
                    if (lines.size() == maxLines) {
                        line = text.mid(lineStart);
                        lineEnd = text.size();
                    }
                    const int index = int(lines.size());
                    chars.append(QChar(char16_t(index)));
                    indexOfLine.insert(line, index);
                    lines.append(line);
                }
                lineStart = lineEnd + 1;
            }
            return chars;
        };
        chars1 = munge(text1, 40000);
        chars2 = munge(text2, 65535);
    }

    // Myers' middle snake: walks from both ends until the paths meet, then splits there.
    TextDiffPieces bisect(QStringView text1, QStringView text2) const
    {
        const qsizetype length1 = text1.size();
        const qsizetype length2 = text2.size();
        // The two paths share the edits between them, so each needs at most half of the combined
        // length, rounded up. compute leaves at least two characters in either text, so maxD is at
        // least 2 and the start slot at vOffset + 1 exists.
        const qsizetype maxD = (length1 + length2 + 1) / 2;
        const qsizetype vOffset = maxD;
        const qsizetype vLength = 2 * maxD;
        // Entry vOffset + k holds the furthest x reached so far on diagonal k, where k is x - y,
        // and -1 means not reached. v1 counts from the start of the texts, v2 from their ends.
        std::vector<qsizetype> v1(size_t(vLength), -1);
        std::vector<qsizetype> v2(size_t(vLength), -1);
        // Lets the first round, with d and k both 0, read an x of 0 like any other step.
        v1[size_t(vOffset + 1)] = 0;
        v2[size_t(vOffset + 1)] = 0;
        const qsizetype delta = length1 - length2;
        // With an odd delta the forward path meets the reverse one; with an even one, the reverse.
        const bool front = delta % 2 != 0;
        // Diagonals that have left the grid are trimmed from later rounds. The bounds move by 2
        // because a round visits every other diagonal.
        qsizetype k1Start = 0, k1End = 0, k2Start = 0, k2End = 0;
        const QChar *a = text1.data();
        const QChar *b = text2.data();
        for (qsizetype d = 0; d < maxD; ++d) {
            // The clock is read once per round of d. Giving up replaces only the stretch at hand;
            // equalities found around it are kept.
            if (pastDeadline()) {
                break;
            }
            for (qsizetype k1 = -d + k1Start; k1 <= d - k1End; k1 += 2) {
                const qsizetype k1Offset = vOffset + k1;
                qsizetype x1;
                // Reaches diagonal k1 from a neighbour with one edit less: from k1 + 1 by an
                // insertion, which keeps x, or from k1 - 1 by a deletion, which adds 1 to x. The
                // one that got further wins. The outermost diagonals have just one usable
                // neighbour, and testing them first also keeps the index inside the vector.
                if (k1 == -d || (k1 != d && v1[size_t(k1Offset - 1)] < v1[size_t(k1Offset + 1)])) {
                    x1 = v1[size_t(k1Offset + 1)];
                } else {
                    x1 = v1[size_t(k1Offset - 1)] + 1;
                }
                qsizetype y1 = x1 - k1;
                // Follows equal characters along the diagonal, which costs no edit.
                while (x1 < length1 && y1 < length2 && a[x1] == b[y1]) {
                    ++x1;
                    ++y1;
                }
                v1[size_t(k1Offset)] = x1;
                if (x1 > length1) {
                    k1End += 2; // ran off the right of the graph
                } else if (y1 > length2) {
                    k1Start += 2; // ran off the bottom
                } else if (front) {
                    // The same diagonal as the reverse path numbers it. Its x counts from the end,
                    // so it is converted before comparing: with length1 7 and a reverse x of 3 the
                    // reverse path stands at 4, and a forward x1 of 5 has met it.
                    const qsizetype k2Offset = vOffset + delta - k1;
                    if (k2Offset >= 0 && k2Offset < vLength && v2[size_t(k2Offset)] != -1) {
                        const qsizetype x2 = length1 - v2[size_t(k2Offset)];
                        if (x1 >= x2) {
                            return bisectSplit(text1, text2, x1, y1);
                        }
                    }
                }
            }
            // The same step from the ends of the texts: x2 and y2 count characters already
            // consumed from the back.
            for (qsizetype k2 = -d + k2Start; k2 <= d - k2End; k2 += 2) {
                const qsizetype k2Offset = vOffset + k2;
                qsizetype x2;
                if (k2 == -d || (k2 != d && v2[size_t(k2Offset - 1)] < v2[size_t(k2Offset + 1)])) {
                    x2 = v2[size_t(k2Offset + 1)];
                } else {
                    x2 = v2[size_t(k2Offset - 1)] + 1;
                }
                qsizetype y2 = x2 - k2;
                while (x2 < length1 && y2 < length2 && a[length1 - x2 - 1] == b[length2 - y2 - 1]) {
                    ++x2;
                    ++y2;
                }
                v2[size_t(k2Offset)] = x2;
                if (x2 > length1) {
                    k2End += 2;
                } else if (y2 > length2) {
                    k2Start += 2;
                } else if (!front) {
                    const qsizetype k1Offset = vOffset + delta - k2;
                    if (k1Offset >= 0 && k1Offset < vLength && v1[size_t(k1Offset)] != -1) {
                        const qsizetype x1 = v1[size_t(k1Offset)];
                        // This is x1 - k1 written with offsets. The split point is taken from the
                        // forward path here too, so bisectSplit receives positions counted from
                        // the start in both cases.
                        const qsizetype y1 = vOffset + x1 - k1Offset;
                        if (x1 >= length1 - x2) {
                            return bisectSplit(text1, text2, x1, y1);
                        }
                    }
                }
            }
        }
        // Out of time, or no common path: everything changed.
        return { { TextDiffOp::Delete, text1.toString() }, { TextDiffOp::Insert, text2.toString() } };
    }

    // Solves the parts before and after the meeting point independently and joins the lists. Going
    // through main strips the shared ends of each part again, and main also merges the pieces
    // within each part.
    TextDiffPieces bisectSplit(QStringView text1, QStringView text2, qsizetype x, qsizetype y) const
    {
        TextDiffPieces pieces = main(textDiffSlice(text1, 0, x), textDiffSlice(text2, 0, y), false);
        pieces.append(main(textDiffFrom(text1, x), textDiffFrom(text2, y), false));
        return pieces;
    }

    bool m_halfMatch;
    TextDiffClock::time_point m_deadline;
    bool m_limited;
};

// The white space of JavaScript's \s.
bool textDiffIsSpace(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00a0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
    case 0xfeff:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200a;
    }
}

// Knows ASCII letters and digits only. A Chinese character therefore counts as punctuation would,
// and a cut between two of them scores 1 rather than 0.
bool textDiffIsAlphaNumeric(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool textDiffEndsWithBlankLine(QStringView text)
{
    return text.endsWith(u"\n\n") || text.endsWith(u"\n\r\n");
}

bool textDiffStartsWithBlankLine(QStringView text)
{
    return text.startsWith(u"\n\n") || text.startsWith(u"\n\r\n") || text.startsWith(u"\r\n\n")
        || text.startsWith(u"\r\n\r\n");
}

// How well a boundary between one and two falls on a logical boundary: 6 (an edge of the text)
// down to 0 (inside a word).
int textDiffBoundaryScore(QStringView one, QStringView two)
{
    if (one.isEmpty() || two.isEmpty()) {
        return 6;
    }
    const char16_t char1 = one.back().unicode();
    const char16_t char2 = two.front().unicode();
    const bool nonAlphaNumeric1 = !textDiffIsAlphaNumeric(char1);
    const bool nonAlphaNumeric2 = !textDiffIsAlphaNumeric(char2);
    const bool whitespace1 = nonAlphaNumeric1 && textDiffIsSpace(char1);
    const bool whitespace2 = nonAlphaNumeric2 && textDiffIsSpace(char2);
    const bool lineBreak1 = whitespace1 && (char1 == u'\r' || char1 == u'\n');
    // A line break is white space too, so the checks below run from the most specific to the most
    // general; testing white space first would hide the higher scores.
    const bool lineBreak2 = whitespace2 && (char2 == u'\r' || char2 == u'\n');
    const bool blankLine1 = lineBreak1 && textDiffEndsWithBlankLine(one);
    const bool blankLine2 = lineBreak2 && textDiffStartsWithBlankLine(two);
    if (blankLine1 || blankLine2) {
        return 5;
    }
    if (lineBreak1 || lineBreak2) {
        return 4;
    }
    // The cut in "end. Next" between the full stop and the space scores 3, while the one after the
    // space scores 2.
    if (nonAlphaNumeric1 && !whitespace1 && whitespace2) {
        return 3; // end of a sentence
    }
    if (whitespace1 || whitespace2) {
        return 2;
    }
    if (nonAlphaNumeric1 || nonAlphaNumeric2) {
        return 1;
    }
    return 0;
}

} // namespace

// A timeout of 0 or less means no limit, and then the half-match shortcut is off as well, trading
// time for a smaller difference.
TextDiff::Pieces TextDiff::diffMain(QStringView text1, QStringView text2, bool checkLines) const
{
    const bool limited = timeoutSeconds > 0;
    const auto deadline = limited ? TextDiffClock::now()
            + std::chrono::duration_cast<TextDiffClock::duration>(
                std::chrono::duration<double>(timeoutSeconds))
                                  : TextDiffClock::time_point::max();
    return TextDiffRun(limited, deadline, limited).main(text1, text2, checkLines);
}

// The steps depend on their order. The cleanups move cuts by single UTF-16 units and may split a
// surrogate pair, so pairs are mended last. The time limit covers only diffMain, not the cleanups
// after it.
TextDiff::Pieces TextDiff::readableDiff(QStringView text1, QStringView text2)
{
    TextDiff differ;
    differ.timeoutSeconds = 0.3;
    Pieces pieces = differ.diffMain(text1, text2, true);
    cleanupSemantic(pieces);
    keepSurrogatePairsWhole(pieces);
    return pieces;
}

// Moves a cut that falls inside a surrogate pair to just before it, so the result is never greater
// than at. For "a" followed by an emoji, a cut at 2 becomes 1, while 1 and 3 stay. Half a pair
// standing alone is not treated as a pair.
qsizetype TextDiff::wholeCharacterCut(QStringView text, qsizetype at)
{
    if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate()) {
        return at - 1;
    }
    return at;
}

// Counts UTF-16 units, so the prefix can end between the halves of a surrogate pair: two different
// emoji often share their first half.
qsizetype TextDiff::commonPrefix(QStringView text1, QStringView text2)
{
    const qsizetype n = std::min(text1.size(), text2.size());
    const QChar *a = text1.data();
    const QChar *b = text2.data();
    qsizetype i = 0;
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// Both pointers start one past the last character and read backwards; the bound n keeps the
// shorter text from being read before its start.
qsizetype TextDiff::commonSuffix(QStringView text1, QStringView text2)
{
    const qsizetype n = std::min(text1.size(), text2.size());
    const QChar *a = text1.data() + text1.size();
    const QChar *b = text2.data() + text2.size();
    qsizetype i = 0;
    while (i < n && a[-1 - i] == b[-1 - i]) {
        ++i;
    }
    return i;
}

// The length of the longest end of text1 that is also a start of text2: "abcxxx" and "xxxdef" give
// 3. The order of the arguments matters; swapped, the same two give 0.
qsizetype TextDiff::commonOverlap(QStringView text1, QStringView text2)
{
    const qsizetype length1 = text1.size();
    const qsizetype length2 = text2.size();
    if (length1 == 0 || length2 == 0) {
        return 0;
    }
    // An overlap cannot be longer than the shorter text, so only the end of text1 and the start of
    // text2 of that length matter.
    if (length1 > length2) {
        text1 = text1.mid(length1 - length2);
    } else if (length1 < length2) {
        text2 = text2.left(length1);
    }
    const qsizetype textLength = std::min(length1, length2);
    // Besides being a shortcut, this keeps the loop below in range: with different texts of equal
    // length, the full length can never match, so length does not grow past textLength.
    if (text1 == text2) {
        return textLength;
    }
    // Look for the end of text1 at the start of text2, growing the candidate by what indexOf
    // skips.
    qsizetype best = 0;
    qsizetype length = 1;
    while (true) {
        const QStringView pattern = text1.mid(textLength - length);
        const qsizetype found = text2.indexOf(pattern);
        if (found == -1) {
            return best;
        }
        // If the pattern first occurs at position found, no overlap shorter than length + found is
        // left to try. For "xab" and "abc" the pattern "b" is found at 1, so length jumps to 2,
        // "ab" matches, and "xab" is then not found, which returns 2.
        length += found;
        if (found == 0 || text1.mid(textLength - length) == text2.left(length)) {
            best = length;
            ++length;
        }
    }
}

// Brings the list into its normal form without changing either text: neighbouring equalities are
// joined, and each run of several edits becomes at most one deletion followed by one insertion.
// cleanupSemantic relies on that order when it looks for overlaps.
void TextDiff::cleanupMerge(Pieces &pieces)
{
    // An empty equality at the end makes the loop handle a final run of edits too. It may take up
    // a common suffix; if it remains empty it is removed after the loop.
    pieces.append({ Op::Equal, QString() });
    qsizetype pointer = 0;
    qsizetype countDelete = 0;
    qsizetype countInsert = 0;
    QString textDelete;
    QString textInsert;
    while (pointer < pieces.size()) {
        switch (pieces.at(pointer).op) {
        case Op::Insert:
            ++countInsert;
            textInsert += pieces.at(pointer).text;
            ++pointer;
            break;
        case Op::Delete:
            ++countDelete;
            textDelete += pieces.at(pointer).text;
            ++pointer;
            break;
        case Op::Equal:
            if (countDelete + countInsert > 1) {
                if (countDelete != 0 && countInsert != 0) {
                    // Move a common prefix of the edits into the equality before them.
                    qsizetype common = commonPrefix(textInsert, textDelete);
                    // Delete abc and Insert axc share "a" at the start and "c" at the end, which
                    // leaves Delete b and Insert x between the equalities.
                    if (common != 0) {
                        const qsizetype before = pointer - countDelete - countInsert - 1;
                        if (before >= 0 && pieces.at(before).op == Op::Equal) {
                            pieces[before].text += QStringView(textInsert).left(common);
                        } else {
                            pieces.prepend({ Op::Equal, textInsert.left(common) });
                            // The run began the list, so a new equality was put in front of it and
                            // everything moved up by one.
                            ++pointer;
                        }
                        textInsert.remove(0, common);
                        textDelete.remove(0, common);
                    }
                    // And a common suffix into the equality after them.
                    common = commonSuffix(textInsert, textDelete);
                    if (common != 0) {
                        pieces[pointer].text.prepend(QStringView(textInsert).right(common));
                        textInsert.chop(common);
                        textDelete.chop(common);
                    }
                }
                // Replaces the whole run by the collected texts. A side that has become empty gets
                // no piece.
                pointer -= countDelete + countInsert;
                pieces.remove(pointer, countDelete + countInsert);
                if (!textDelete.isEmpty()) {
                    pieces.insert(pointer, { Op::Delete, textDelete });
                    ++pointer;
                }
                if (!textInsert.isEmpty()) {
                    pieces.insert(pointer, { Op::Insert, textInsert });
                    ++pointer;
                }
                ++pointer;
            } else if (pointer != 0 && pieces.at(pointer - 1).op == Op::Equal) {
                // Two equalities in a row become one. The pointer stays, since the removal brings
                // the next piece to its index.
                pieces[pointer - 1].text += pieces.at(pointer).text;
                pieces.remove(pointer);
            } else {
                ++pointer;
            }
            countInsert = 0;
            countDelete = 0;
            textDelete.clear();
            textInsert.clear();
            break;
        }
    }
    if (pieces.last().text.isEmpty()) {
        pieces.removeLast();
    }

    // A single edit between two equalities that can slide onto one of them: ABAC → AABC.
    bool changes = false;
    pointer = 1;
    while (pointer < pieces.size() - 1) {
        if (pieces.at(pointer - 1).op == Op::Equal && pieces.at(pointer + 1).op == Op::Equal) {
            const QString previous = pieces.at(pointer - 1).text;
            const QString next = pieces.at(pointer + 1).text;
            QString &edit = pieces[pointer].text;
            // Equal A, Insert BA, Equal C becomes Insert AB, Equal AC: both texts read the same
            // with one equality less. The reference edit points into the list, so it must not be
            // used after a piece is removed.
            if (edit.endsWith(previous)) {
                edit = textDiffJoin(previous, QStringView(edit).left(edit.size() - previous.size()));
                pieces[pointer + 1].text = previous + next;
                pieces.remove(pointer - 1);
                changes = true;
            } else if (edit.startsWith(next)) {
                // The mirrored case: Equal A, Insert CB, Equal C becomes Equal AC, Insert BC.
                pieces[pointer - 1].text += next;
                edit = textDiffJoin(QStringView(edit).mid(next.size()), next);
                pieces.remove(pointer + 1);
                changes = true;
            }
        }
        ++pointer;
    }
    // A slide drops an equality, which can put edits next to each other, so the list is merged
    // again.
    if (changes) {
        cleanupMerge(pieces);
    }
}

// Slides an edit between two equalities to where it reads best, without changing either text.
// Equal "The c", Insert "at c", Equal "ame." first moves left to "The", " cat", " came." and
// scores 4; one step right gives "The ", "cat ", "came.", also 4, and the later steps cut into
// words and score 0. The insertion ends up as "cat ".
void TextDiff::cleanupSemanticLossless(Pieces &pieces)
{
    qsizetype pointer = 1;
    while (pointer < pieces.size() - 1) {
        if (pieces.at(pointer - 1).op == Op::Equal && pieces.at(pointer + 1).op == Op::Equal) {
            QString equality1 = pieces.at(pointer - 1).text;
            QString edit = pieces.at(pointer).text;
            QString equality2 = pieces.at(pointer + 1).text;

            // First shift the edit as far left as possible.
            const qsizetype offset = commonSuffix(equality1, edit);
            if (offset != 0) {
                const QString common = edit.right(offset);
                equality1.chop(offset);
                edit = textDiffJoin(common, QStringView(edit).left(edit.size() - offset));
                equality2 = common + equality2;
            }

            // Then step right one character at a time, keeping the best-scoring place.
            QString bestEquality1 = equality1;
            QString bestEdit = edit;
            QString bestEquality2 = equality2;
            int bestScore = textDiffBoundaryScore(equality1, edit) + textDiffBoundaryScore(edit, equality2);
            // A step is possible only while the edit and the equality after it begin with the same
            // character: it moves into the equality before, and its twin joins the end of the
            // edit.
            while (!edit.isEmpty() && !equality2.isEmpty() && edit.front() == equality2.front()) {
                equality1 += edit.front();
                const QChar next = equality2.front();
                edit.remove(0, 1);
                edit.append(next);
                equality2.remove(0, 1);
                const int score
                    = textDiffBoundaryScore(equality1, edit) + textDiffBoundaryScore(edit, equality2);
                // >= so that the edit ends up as far right as it can go.
                if (score >= bestScore) {
                    bestScore = score;
                    bestEquality1 = equality1;
                    bestEdit = edit;
                    bestEquality2 = equality2;
                }
            }

            // An equality that has given up all its text is removed. The pointer then steps back
            // so that it still points at the edit.
            if (pieces.at(pointer - 1).text != bestEquality1) {
                if (!bestEquality1.isEmpty()) {
                    pieces[pointer - 1].text = bestEquality1;
                } else {
                    pieces.remove(pointer - 1);
                    --pointer;
                }
                pieces[pointer].text = bestEdit;
                if (!bestEquality2.isEmpty()) {
                    pieces[pointer + 1].text = bestEquality2;
                } else {
                    pieces.remove(pointer + 1);
                    --pointer;
                }
            }
        }
        ++pointer;
    }
}

// Makes the list easier to read at the price of a longer difference: short equalities between
// larger edits are dissolved, the remaining edits slide to word or line boundaries, and a deletion
// and insertion that overlap a lot are split around what they share.
void TextDiff::cleanupSemantic(Pieces &pieces)
{
    bool changes = false;
    std::vector<qsizetype> equalities;
    QString lastEquality;
    bool haveLastEquality = false;
    qsizetype pointer = 0;
    // The counts ending in 1 are the characters edited just before the latest equality, those
    // ending in 2 the ones after it.
    qsizetype insertions1 = 0, deletions1 = 0, insertions2 = 0, deletions2 = 0;
    while (pointer < pieces.size()) {
        const Piece &piece = pieces.at(pointer);
        if (piece.op == Op::Equal) {
            equalities.push_back(pointer);
            insertions1 = insertions2;
            deletions1 = deletions2;
            insertions2 = 0;
            deletions2 = 0;
            lastEquality = piece.text;
            haveLastEquality = true;
        } else {
            if (piece.op == Op::Insert) {
                insertions2 += piece.text.size();
            } else {
                deletions2 += piece.text.size();
            }
            // An equality no longer than the edits on both sides of it is folded into them.
            if (haveLastEquality && !lastEquality.isEmpty()
                && lastEquality.size() <= std::max(insertions1, deletions1)
                && lastEquality.size() <= std::max(insertions2, deletions2)) {
                // The equality is turned into a deletion and an insertion of the same text. Delete
                // abc, Equal x, Insert def has 1 against 3 on both sides, so it becomes Delete
                // abcx, Insert xdef once merged. The reference piece must not be used after this
                // insertion into the list.
                const qsizetype at = equalities.back();
                pieces.insert(at, { Op::Delete, lastEquality });
                pieces[at + 1].op = Op::Insert;
                // Larger edits may now outweigh the equality before this one as well. Both are
                // taken off the stack and the walk resumes after the one still below them, or at
                // the start, where -1 becomes 0 by the step at the end of the loop.
                equalities.pop_back();
                if (!equalities.empty()) {
                    equalities.pop_back();
                }
                pointer = equalities.empty() ? -1 : equalities.back();
                insertions1 = deletions1 = insertions2 = deletions2 = 0;
                haveLastEquality = false;
                lastEquality.clear();
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes) {
        cleanupMerge(pieces);
    }
    cleanupSemanticLossless(pieces);

    // Split a deletion and an insertion that overlap (abcxxx, xxxdef → abc, xxx, def) when the
    // overlap is at least half of either.
    pointer = 1;
    while (pointer < pieces.size()) {
        if (pieces.at(pointer - 1).op == Op::Delete && pieces.at(pointer).op == Op::Insert) {
            const QString deletion = pieces.at(pointer - 1).text;
            const QString insertion = pieces.at(pointer).text;
            const qsizetype overlap1 = commonOverlap(deletion, insertion);
            const qsizetype overlap2 = commonOverlap(insertion, deletion);
            // Both directions are tried, since the shared text may end the deletion and begin the
            // insertion or the other way round; the longer overlap decides.
            if (overlap1 >= overlap2) {
                if (overlap1 * 2 >= deletion.size() || overlap1 * 2 >= insertion.size()) {
                    pieces.insert(pointer, { Op::Equal, insertion.left(overlap1) });
                    pieces[pointer - 1].text = deletion.left(deletion.size() - overlap1);
                    pieces[pointer + 1].text = insertion.mid(overlap1);
                    ++pointer;
                }
            } else if (overlap2 * 2 >= deletion.size() || overlap2 * 2 >= insertion.size()) {
                // Here the insertion comes first: Delete xxxabc, Insert defxxx becomes Insert def,
                // Equal xxx, Delete abc.
                pieces.insert(pointer, { Op::Equal, deletion.left(overlap2) });
                pieces[pointer - 1] = { Op::Insert, insertion.left(insertion.size() - overlap2) };
                pieces[pointer + 1] = { Op::Delete, deletion.mid(overlap2) };
                ++pointer;
            }
            ++pointer;
        }
        ++pointer;
    }
}

// Repairs cuts through a surrogate pair while both texts stay the same. Two emoji that differ only
// in their second half arrive as Equal high, Delete low, Insert low; the shared half moves into
// both edits, so each holds a whole emoji.
void TextDiff::keepSurrogatePairsWhole(Pieces &pieces)
{
    bool splits = false;
    for (qsizetype i = 1; i < pieces.size() && !splits; ++i) {
        const QString &left = pieces.at(i - 1).text;
        const QString &right = pieces.at(i).text;
        splits = (!left.isEmpty() && left.back().isHighSurrogate())
            || (!right.isEmpty() && right.front().isLowSurrogate());
    }
    if (!splits) {
        return;
    }
    // Rebuild the list with each run of edits as one deletion and one insertion; half of a
    // pair at the edge of an equality moves into both edits of the run beside it.
    Pieces out;
    // The index where the run of edits at the end of out begins, or its size when it ends with an
    // equality or is empty.
    const auto runStart = [&out] {
        qsizetype at = out.size();
        while (at > 0 && out.at(at - 1).op != Op::Equal) {
            --at;
        }
        return at;
    };
    // Finds the deletion or insertion of the current run or creates it, with the deletion placed
    // first. The returned reference is valid only until out changes again, so each use appends at
    // once.
    const auto editOf = [&out, &runStart](Op op) -> QString & {
        const qsizetype start = runStart();
        for (qsizetype k = start; k < out.size(); ++k) {
            if (out.at(k).op == op) {
                return out[k].text;
            }
        }
        if (op == Op::Delete) {
            out.insert(start, { Op::Delete, QString() });
            return out[start].text;
        }
        out.append({ Op::Insert, QString() });
        return out.last().text;
    };
    // Takes each piece as a copy, because its text may lose its first half-character below.
    for (Piece piece : std::as_const(pieces)) {
        if (piece.op == Op::Equal) {
            if (!piece.text.isEmpty() && piece.text.front().isLowSurrogate() && !out.isEmpty()
                && out.last().op != Op::Equal) {
                const QChar low = piece.text.front();
                editOf(Op::Delete).append(low);
                editOf(Op::Insert).append(low);
                piece.text.remove(0, 1);
            }
            // An equality that consisted only of the moved half disappears, and the edits after it
            // join the run before it.
            if (!piece.text.isEmpty()) {
                out.append(piece);
            }
            continue;
        }
        // Reading the last character is possible because no empty equality is ever kept in out:
        // empty ones are not appended, and one emptied here is removed.
        if (!out.isEmpty() && out.last().op == Op::Equal && out.last().text.back().isHighSurrogate()) {
            const QChar high = out.last().text.back();
            out.last().text.chop(1);
            if (out.last().text.isEmpty()) {
                out.removeLast();
            }
            editOf(Op::Delete).append(high);
            editOf(Op::Insert).append(high);
        }
        editOf(piece.op).append(piece.text);
    }
    pieces = out;
}

// Rebuilds the first text by leaving out the insertions: Equal a, Delete b, Insert x, Equal c
// gives "abc".
QString TextDiff::text1(const Pieces &pieces)
{
    QString text;
    for (const Piece &piece : pieces) {
        if (piece.op != Op::Insert) {
            text += piece.text;
        }
    }
    return text;
}

// The counterpart for the second text, which leaves out the deletions; the same pieces give "axc".
QString TextDiff::text2(const Pieces &pieces)
{
    QString text;
    for (const Piece &piece : pieces) {
        if (piece.op != Op::Delete) {
            text += piece.text;
        }
    }
    return text;
}

} // namespace tarnwick
