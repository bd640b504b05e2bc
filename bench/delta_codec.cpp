// Loading a large rich-text document: about 1.7 MB of Delta JSON in 50,000 operations (mixed
// inline styles, line formats, lists and images) into a QTextDocument, as the detail editor does
// when a long note opens; and writing it back. Goal: loading well under 1 s.
#include "DeltaCorpus.h"
#include "core/detail/DeltaCodec.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace tarnwick;
using tarnwick::bench::largeDocument;

namespace {

void BM_LoadLargeDocument(benchmark::State &state)
{
    const QString json = largeDocument();
    for (auto _ : state) {
        QTextDocument document;
        const DeltaCodec::LoadResult result = DeltaCodec::load(document, json);
        benchmark::DoNotOptimize(result.legacy);
    }
    state.counters["bytes"] = double(json.toUtf8().size());
}
BENCHMARK(BM_LoadLargeDocument)->Unit(benchmark::kMillisecond);

void BM_EncodeLargeDocument(benchmark::State &state)
{
    QTextDocument document;
    DeltaCodec::load(document, largeDocument());
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeltaCodec::encode(document));
    }
}
BENCHMARK(BM_EncodeLargeDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
