// Throughput of time-phrase recognition over a corpus of task titles, one title per line
// (bench/timeparse-compare/corpus.txt unless TIMEPARSE_CORPUS names another file). With
// TIMEPARSE_DUMP set, the recognised phrase of every title is written there first, one line per
// title, for the comparison script. Times are real (wall-clock) time, as the peer parser's are.
#include "core/base/FakeClock.h"
#include "core/timeparse/LinearTimeNLPUtil.h"
#include "core/timeparse/TitleAnalyzer.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace tarnwick;

namespace {

// The moment every title is read at: Wednesday 15 January 2025, 10:00 local.
QDateTime pinnedNow()
{
    return QDateTime(QDate(2025, 1, 15), QTime(10, 0));
}

// The corpus beside this source file. The compiler may name the file relative to the build
// tree (the shared compiler cache does), and this binary lives in <build tree>/bench.
std::filesystem::path defaultCorpus()
{
    std::filesystem::path source(__FILE__);
    if (source.is_relative()) {
        std::error_code error;
        const auto exe = std::filesystem::canonical("/proc/self/exe", error);
        source = exe.parent_path().parent_path() / source;
    }
    return source.parent_path() / "timeparse-compare" / "corpus.txt";
}

const QStringList &corpus()
{
    static const QStringList titles = [] {
        QString path = qEnvironmentVariable("TIMEPARSE_CORPUS");
        if (path.isEmpty()) {
            path = QString::fromStdString(defaultCorpus().lexically_normal().string());
        }
        QFile file(path);
        QStringList lines;
        if (file.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        if (lines.isEmpty()) {
            // A figure measured on anything but the corpus would look right and mean nothing.
            std::fprintf(stderr, "no titles in %s (set TIMEPARSE_CORPUS)\n", qPrintable(path));
            std::exit(1);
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
BENCHMARK(BM_ParseWithPositions)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_TitleFieldAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime();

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
