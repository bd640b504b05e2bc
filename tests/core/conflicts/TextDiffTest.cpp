#include "core/conflicts/TextDiff.h"
#include "core/conflicts/SyncConflictUnifiedDiffUtil.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

using Op = TextDiff::Op;

bool cutsASurrogatePair(const TextDiff::Pieces &pieces)
{
    for (const TextDiff::Piece &piece : pieces) {
        if (!piece.text.isEmpty()
            && (piece.text.front().isLowSurrogate() || piece.text.back().isHighSurrogate())) {
            return true;
        }
    }
    return false;
}

QString lines(int from, int to, const QString &stem)
{
    QStringList out;
    for (int i = from; i < to; ++i) {
        out.append(stem + QString::number(i));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Emoji that share half of their surrogate pair are shown as whole characters on both sides,
// and the pieces still spell both texts.
TEST(TextDiff, ReadableDiffNeverCutsASurrogatePair)
{
    const struct
    {
        QString a, b;
    } rows[] = {
        { QStringLiteral("a😀b"), QStringLiteral("a😁b") }, // same high surrogate
        { QStringLiteral("x\U0001F200y"), QStringLiteral("x\U0001F600y") }, // same low surrogate
        { QStringLiteral("😀"), QStringLiteral("😁😀") },
        { QStringLiteral("会议😀😀"), QStringLiteral("会议😀😁") },
        { QStringLiteral("🇨🇳 中国"), QStringLiteral("🇯🇵 日本") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.a.toStdString() + " / " + row.b.toStdString());
        const TextDiff::Pieces pieces = TextDiff::readableDiff(row.a, row.b);
        EXPECT_FALSE(cutsASurrogatePair(pieces));
        EXPECT_EQ(TextDiff::text1(pieces), row.a);
        EXPECT_EQ(TextDiff::text2(pieces), row.b);
    }
    // The shared half moves into both edits: a😀b / a😁b reads a, 😀 gone, 😁 new, b.
    const TextDiff::Pieces pieces = TextDiff::readableDiff(QStringLiteral("a😀b"), QStringLiteral("a😁b"));
    const TextDiff::Pieces expected
        = { { Op::Equal, QStringLiteral("a") }, { Op::Delete, QStringLiteral("😀") },
              { Op::Insert, QStringLiteral("😁") }, { Op::Equal, QStringLiteral("b") } };
    EXPECT_EQ(pieces, expected);
}

// A difference that runs out of time still returns pieces that spell both texts.
TEST(TextDiff, OutOfTimeGivesACoarseButValidDifference)
{
    QString a, b;
    for (int i = 0; i < 4000; ++i) {
        a += QChar(u'a' + (i * 7) % 26);
        b += QChar(u'a' + (i * 11) % 26);
    }
    TextDiff differ;
    differ.timeoutSeconds = 1e-9;
    const TextDiff::Pieces pieces = differ.diffMain(a, b, false);
    EXPECT_EQ(TextDiff::text1(pieces), a);
    EXPECT_EQ(TextDiff::text2(pieces), b);
}

// The line difference lists the changed stretches split at line breaks, local text "+" and
// server text "-", without context lines.
TEST(SyncConflictUnifiedDiffUtil, ListsChangedLinesLocalPlusServerMinus)
{
    const SyncConflictUnifiedDiffResult result = SyncConflictUnifiedDiffUtil::build(
        QStringLiteral("买菜\n洗衣服\n做饭\n"), QStringLiteral("买菜\n拖地\n做饭\n"));
    const QList<SyncConflictUnifiedDiffLine> expected = { { QStringLiteral("+"), QStringLiteral("洗衣服") },
        { QStringLiteral("-"), QStringLiteral("拖地") } };
    EXPECT_EQ(result.lines, expected);
    EXPECT_FALSE(result.truncated);

    // A change inside a line yields just the changed fragment.
    const SyncConflictUnifiedDiffResult inside
        = SyncConflictUnifiedDiffUtil::build(QStringLiteral("meeting at 9"), QStringLiteral("meeting at 10"));
    ASSERT_FALSE(inside.lines.isEmpty());
    for (const SyncConflictUnifiedDiffLine &line : inside.lines) {
        EXPECT_FALSE(line.text.contains(QLatin1String("meeting")));
    }
}

// At most 40 lines: 50 changed lines are cut to 40 and flagged, exactly 40 are not, and equal
// texts give none.
TEST(SyncConflictUnifiedDiffUtil, KeepsAtMostFortyLines)
{
    const struct
    {
        QString local, server;
        qsizetype lines;
        bool truncated;
    } rows[] = {
        { lines(0, 50, QStringLiteral("local ")), lines(0, 50, QStringLiteral("server ")), 40, true },
        { lines(0, 40, QStringLiteral("only here ")), QString(), 40, false },
        { lines(0, 10, QStringLiteral("same ")), lines(0, 10, QStringLiteral("same ")), 0, false },
    };
    for (const auto &row : rows) {
        const SyncConflictUnifiedDiffResult result
            = SyncConflictUnifiedDiffUtil::build(row.local, row.server);
        EXPECT_EQ(result.lines.size(), row.lines);
        EXPECT_EQ(result.truncated, row.truncated);
    }
}
