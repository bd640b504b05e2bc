// Our text difference against the reference diff library's answers for the same pairs
// (textdiff-fixture.jsonl beside this file, written by write-fixture.mjs without a time limit).
#include "core/conflicts/TextDiff.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// One setting of the two switches with the answers expected under it: diff as first computed,
// semantic after the clean-up. Both are flat arrays that expectedPieces turns into pieces.
struct OracleRun
{
    bool checkLines = true;
    bool halfMatch = false;
    QJsonArray diff;
    QJsonArray semantic;
};

struct OracleCase
{
    QString name;
    QString a;
    QString b;
    QList<OracleRun> runs;
};

// Reads one JSON object per line and skips blank lines. An unreadable file gives an empty list,
// which the case count in the test then rejects.
QList<OracleCase> oracleCases()
{
    QList<OracleCase> cases;
    QFile file(QStringLiteral(TARNWICK_TEXTDIFF_FIXTURE));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << TARNWICK_TEXTDIFF_FIXTURE;
        return cases;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        OracleCase c { row.value(QLatin1String("name")).toString(), row.value(QLatin1String("a")).toString(),
            row.value(QLatin1String("b")).toString(), {} };
        for (const QJsonValue &value : row.value(QLatin1String("runs")).toArray()) {
            const QJsonObject run = value.toObject();
            c.runs.append({ run.value(QLatin1String("checkLines")).toBool(),
                run.value(QLatin1String("halfMatch")).toBool(), run.value(QLatin1String("diff")).toArray(),
                run.value(QLatin1String("semantic")).toArray() });
        }
        cases.append(c);
    }
    return cases;
}

// The pieces a flat list of op, length, op, length… spells over the two texts.
TextDiff::Pieces expectedPieces(const QJsonArray &flat, const QString &a, const QString &b)
{
    // Op 0 is equal, 1 is insert and anything else is delete. With a = "abcd", b = "abxd" and
    // 0,2,-1,1,1,1,0,1 the pieces are equal "ab", delete "c", insert "x" and equal "d".
    TextDiff::Pieces pieces;
    qsizetype inA = 0;
    qsizetype inB = 0;
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2) {
        const int op = flat.at(i).toInt();
        const qsizetype length = flat.at(i + 1).toInteger();
        if (op == 1) {
            pieces.append({ TextDiff::Op::Insert, b.mid(inB, length) });
            inB += length;
        } else {
            pieces.append({ op == 0 ? TextDiff::Op::Equal : TextDiff::Op::Delete, a.mid(inA, length) });
            inA += length;
            // Equal text moves on in both texts, deleted text only in a; without this the next
            // insert would be cut from the wrong place in b.
            inB += op == 0 ? length : 0;
        }
    }
    return pieces;
}

std::string describe(const TextDiff::Pieces &pieces)
{
    QString out;
    for (const TextDiff::Piece &piece : pieces) {
        // The text is filled in last, so a percent sign and digit inside it is not taken for a
        // placeholder.
        out += QStringLiteral("[%1 \"%2\"] ").arg(int(piece.op)).arg(piece.text);
    }
    return out.toStdString();
}

} // namespace

// Every pair of the corpus gives the reference library's pieces, before and after the semantic
// clean-up, in both line-mode settings and with the half-match speed-up off and on.
TEST(TextDiffOracle, EveryPairGivesTheLibrarysPieces)
{
    const QList<OracleCase> cases = oracleCases();
    ASSERT_GE(cases.size(), 200);
    int runs = 0;
    for (const OracleCase &c : cases) {
        for (const OracleRun &run : c.runs) {
            SCOPED_TRACE(QStringLiteral("%1 (lines %2, half-match %3)")
                             .arg(c.name)
                             .arg(run.checkLines)
                             .arg(run.halfMatch)
                             .toStdString());
            TextDiff differ;
            // The time limit doubles as the half-match switch: zero turns the speed-up off, a
            // positive limit turns it on. A million seconds is over eleven days, so the limit
            // itself never cuts a diff short.
            differ.timeoutSeconds = run.halfMatch ? 1e6 : 0;
            TextDiff::Pieces pieces = differ.diffMain(c.a, c.b, run.checkLines);
            const TextDiff::Pieces expected = expectedPieces(run.diff, c.a, c.b);
            // Checks the fixture before our code: its pieces must spell both texts, or a wrong
            // length there would look like a fault of the diff.
            ASSERT_EQ(TextDiff::text1(expected), c.a);
            ASSERT_EQ(TextDiff::text2(expected), c.b);
            EXPECT_EQ(pieces, expected)
                << "ours: " << describe(pieces) << "\nlibrary: " << describe(expected);
            // Rewrites pieces in place, so the comparison of the raw diff has to come before it.
            TextDiff::cleanupSemantic(pieces);
            const TextDiff::Pieces expectedSemantic = expectedPieces(run.semantic, c.a, c.b);
            EXPECT_EQ(pieces, expectedSemantic)
                << "ours: " << describe(pieces) << "\nlibrary: " << describe(expectedSemantic);
            ++runs;
        }
    }
    // A case without runs compares nothing and would pass silently, so the total is checked too:
    // four settings for each of at least 200 pairs.
    EXPECT_GE(runs, 4 * 200);
}
