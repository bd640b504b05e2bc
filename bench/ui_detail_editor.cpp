// Opening a large note in the detail editor: about 1.7 MB of Delta JSON in 50,000 operations
// loaded into the editor widget through the editing state (document, line looks, layout at the
// page's width), offscreen. Goal: under 1 s.
#include "DeltaCorpus.h"
#include "core/model/TodoWithCategory.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/detail/DetailEditorState.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/RichTextEdit.h"

#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace tarnwick;

namespace {

// Pictures are not fetched: the benchmark measures loading and layout, not the network.
class NoPictures : public ImageFetcher
{
public:
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl) override { co_return std::nullopt; }
};

void BM_OpenLargeNoteInEditor(benchmark::State &state)
{
    TodoWithCategory item;
    item.todo.title = QStringLiteral("长笔记");
    item.todo.content = bench::largeDocument();
    int round = 0;
    for (auto _ : state) {
        RichTextEdit content;
        DetailTitleEdit title { QString() };
        content.resize(600, 400);
        DetailEditorState editor(&title, &content, true);
        item.todo.todoIndexId = QStringLiteral("n%1").arg(round++);
        editor.show(item);
        benchmark::DoNotOptimize(content.document()->size().height());
    }
    state.counters["bytes"] = double(item.todo.content.toUtf8().size());
}
BENCHMARK(BM_OpenLargeNoteInEditor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ImageUtil::setFetcher(std::make_shared<NoPictures>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
