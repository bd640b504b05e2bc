// Throughput of time-phrase recognition over a corpus of task titles, one title per line
// (bench/timeparse-compare/corpus.txt unless TIMEPARSE_CORPUS names another file). With
// TIMEPARSE_DUMP set, the recognised phrase of every title is written there first, one line per
// title, for the comparison script.
#include "core/base/FakeClock.h"
#include "core/timeparse/LinearTimeNLPUtil.h"
#include "core/timeparse/TitleAnalyzer.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

using namespace tarnwick;

namespace {

// The moment every title is read at: Wednesday 15 January 2025, 10:00 local.
QDateTime pinnedNow()
{
    return QDateTime(QDate(2025, 1, 15), QTime(10, 0));
}

const QStringList &corpus()
{
    static const QStringList titles = [] {
        QString path = qEnvironmentVariable("TIMEPARSE_CORPUS");
        if (path.isEmpty()) {
            path = QString::fromStdString(
                (std::filesystem::path(__FILE__).parent_path() / "timeparse-compare" / "corpus.txt")
                    .string());
        }
        QFile file(path);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        if (lines.isEmpty()) {
            std::fprintf(stderr, "no titles in %s\n", qPrintable(path));
            lines = { QStringLiteral("明天下午3点开会"), QStringLiteral("写周报") };
        }
        return lines;
    }();
    return titles;
}

void dumpResults(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    QTextStream out(&file);
    for (const QString &title : corpus()) {
        const auto found = LinearTimeNLPUtil::parseWithPositions(title, pinnedNow());
        if (found.isEmpty()) {
            out << "-\n";
            continue;
        }
        const TimeExpression &e = found.front();
        out << e.start << '\t' << e.end << '\t' << e.dateTime.toString(Qt::ISODate) << '\t'
            << (e.hasPreciseTime ? 1 : 0) << '\t' << e.text << '\n';
    }
}

// As the title field calls it: each call reads the installed clock, pinned here.
void BM_ParseWithPositions(benchmark::State &state)
{
    const QStringList &titles = corpus();
    ScopedFakeClock clock(pinnedNow());
    for (auto _ : state) {
        for (const QString &title : titles) {
            benchmark::DoNotOptimize(LinearTimeNLPUtil::parseWithPositions(title));
        }
    }
    state.SetItemsProcessed(state.iterations() * titles.size());
}
BENCHMARK(BM_ParseWithPositions)->Unit(benchmark::kMillisecond);

// What the title field does on every edit: tags, both recognitions and the saved title.
void BM_TitleFieldAnalysis(benchmark::State &state)
{
    const QStringList &titles = corpus();
    ScopedFakeClock clock(pinnedNow());
    for (auto _ : state) {
        for (const QString &title : titles) {
            const TitleAnalysis analysis = TitleAnalyzer::analyze(title, true);
            benchmark::DoNotOptimize(TitleAnalyzer::textWithoutLabels(title, analysis));
        }
    }
    state.SetItemsProcessed(state.iterations() * titles.size());
}
BENCHMARK(BM_TitleFieldAnalysis)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (const QString dump = qEnvironmentVariable("TIMEPARSE_DUMP"); !dump.isEmpty()) {
        dumpResults(dump);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
