// Compares our HCT code with the colours the reference colour library computed
// (hct-fixture.txt beside this file, written once by write-fixture.mjs).
#include "core/shell/Hct.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;

namespace {

// One "solve" line of the fixture: the hue, chroma and tone asked for, then the colour expected.
// The fields are filled by position, so their order must stay that of the line.
struct Solved
{
    double hue, chroma, tone;
    Argb argb;
};
struct Read
{
    Argb argb;
    double hue, chroma, tone;
};

struct Fixture
{
    QList<Solved> solved;
    QList<Read> read;
};

// Parsed once, on the first call, and shared by both tests. If the file can't be read, the failure
// goes to the test that called first and the lists stay empty, so each test's size assertion stops
// it instead of letting its loop pass over nothing.
const Fixture &fixture()
{
    static const Fixture f = [] {
        Fixture out;
        QFile file(QStringLiteral(TARNWICK_HCT_FIXTURE));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << TARNWICK_HCT_FIXTURE;
            return out;
        }
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QList<QByteArray> p = raw.trimmed().split(' ');
            if (p.size() == 5 && p[0] == "solve") {
                out.solved.append(
                    { p[1].toDouble(), p[2].toDouble(), p[3].toDouble(), p[4].toUInt(nullptr, 16) });
            } else if (p.size() == 5 && p[0] == "read") {
                out.read.append(
                    { p[1].toUInt(nullptr, 16), p[2].toDouble(), p[3].toDouble(), p[4].toDouble() });
            }
        }
        return out;
    }();
    return f;
}

QString hex(Argb argb)
{
    return QString::number(argb, 16).rightJustified(8, QLatin1Char('0'));
}

// The largest difference in any of the four bytes, alpha included: FF102030 against FF122130 gives
// 2.
int channelDistance(Argb a, Argb b)
{
    int d = 0;
    for (int shift : { 0, 8, 16, 24 }) {
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    }
    return d;
}

} // namespace

// Every solved colour (preset tiles, slider gradients, edge values) is the reference's colour.
TEST(HctOracle, SolvedColoursMatchTheReference)
{
    ASSERT_GT(fixture().solved.size(), 1000);
    int off = 0, worst = 0;
    for (const Solved &s : fixture().solved) {
        const Argb ours = Hct::from(s.hue, s.chroma, s.tone).toArgb();
        if (ours != s.argb) {
            ++off;
            worst = std::max(worst, channelDistance(ours, s.argb));
            // Only the first 20 differences are printed, but all are counted and enter the worst
            // distance.
            if (off <= 20) {
                ADD_FAILURE() << "HCT " << s.hue << " / " << s.chroma << " / " << s.tone << ": ours "
                              << hex(ours).toStdString() << ", reference " << hex(s.argb).toStdString();
            }
        }
    }
    EXPECT_EQ(off, 0) << "worst channel distance " << worst;
}

// Hue, chroma and tone read from a colour agree with the reference (hue by angle).
TEST(HctOracle, ReadBackMatchesTheReference)
{
    ASSERT_GT(fixture().read.size(), 200);
    for (const Read &r : fixture().read) {
        const Hct ours = Hct::fromArgb(r.argb);
        SCOPED_TRACE(hex(r.argb).toStdString());
        EXPECT_NEAR(ours.tone(), r.tone, 1e-4);
        EXPECT_NEAR(ours.chroma(), r.chroma, 1e-4);
        // Close to grey the hue has no stable meaning, so it is compared only above this chroma.
        if (r.chroma > 1e-3) {
            // The shorter way round the circle: 359.99996 against 0.00002 gives d = 359.99994, and
            // 360 - d = 0.00006 passes.
            const double d = std::fmod(std::abs(ours.hue() - r.hue), 360.0);
            EXPECT_LT(std::min(d, 360.0 - d), 1e-4);
        }
    }
}
