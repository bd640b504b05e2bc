// Throughput of the text difference (difference without a time limit, then the semantic
// clean-up) over the pairs of the oracle corpus (tests/oracles/textdiff/textdiff-fixture.jsonl
// unless TEXTDIFF_CORPUS names another file). Times are real (wall-clock) time, as the
// reference library's are in bench/textdiff-compare/bench.js.
#include "core/conflicts/TextDiff.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

using namespace tarnwick;

namespace {

// The corpus of the oracle tests. The compiler may name this file relative to the build tree
// (the shared compiler cache does), and this binary lives in <build tree>/bench.
std::filesystem::path defaultTextDiffCorpus()
{
    std::filesystem::path source(__FILE__);
    if (source.is_relative()) {
        std::error_code error;
        const auto exe = std::filesystem::canonical("/proc/self/exe", error);
        source = exe.parent_path().parent_path() / source;
    }
    return source.parent_path().parent_path() / "tests" / "oracles" / "textdiff" / "textdiff-fixture.jsonl";
}

const QList<std::pair<QString, QString>> &textDiffPairs()
{
    static const QList<std::pair<QString, QString>> pairs = [] {
        QString path = qEnvironmentVariable("TEXTDIFF_CORPUS");
        if (path.isEmpty()) {
            path = QString::fromStdString(defaultTextDiffCorpus().lexically_normal().string());
        }
        QFile file(path);
        QList<std::pair<QString, QString>> out;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QJsonObject row = QJsonDocument::fromJson(line).object();
                if (!row.isEmpty()) {
                    out.append({ row.value(QLatin1String("a")).toString(),
                        row.value(QLatin1String("b")).toString() });
                }
            }
        }
        if (out.isEmpty()) {
            // A figure measured on anything but the corpus would look right and mean nothing.
            std::fprintf(stderr, "no pairs in %s (set TEXTDIFF_CORPUS)\n", qPrintable(path));
            std::exit(1);
        }
        return out;
    }();
    return pairs;
}

void BM_TextDiffSemantic(benchmark::State &state)
{
    const auto &pairs = textDiffPairs();
    TextDiff differ;
    differ.timeoutSeconds = 0;
    for (auto _ : state) {
        for (const auto &[a, b] : pairs) {
            TextDiff::Pieces pieces = differ.diffMain(a, b, true);
            TextDiff::cleanupSemantic(pieces);
            benchmark::DoNotOptimize(pieces);
        }
    }
    state.SetItemsProcessed(state.iterations() * pairs.size());
}

} // namespace

BENCHMARK(BM_TextDiffSemantic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
