// The task list page at 10,000 tasks, offscreen, beside the plain read of the same rows in the
// same run.
//
//   BM_QuerySameRows   the task list's query through the database layer (rows decoded)
//   BM_FirstRowsShown  from building the list page to its first painted frame with real rows;
//                      `goal_ms` = 1.5 × query_ms + 50 (the process start is bench/startup.sh)
//   BM_ScrollPage      one page down the list and its repaint; `median_ms` per page (goal 16)
//   BM_CompleteRow     ticking a visible task: `repaint_ms` until the row is painted completed
//                      (goal 16), `regrouped_ms` until the regrouped list is shown (goal
//                      1.5 × query_ms + 50)
//
// Peak memory with the list shown: bench/lists_memory.sh.

#include "ListBenchSeed.h"

#include "core/base/LogUtil.h"
#include "core/base/MemoryPolicy.h"
#include "core/base/ProviderContainer.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskListStream.h"
#include "core/lists/TaskGroupBuilder.h"
#include "core/me/WelcomeState.h"
#include "core/shell/AppIdentity.h"
#include "core/shell/PageIndex.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace tarnwick;
using namespace tarnwick::bench;

namespace {

std::unique_ptr<SeededTaskDatabase> g_database;

SeededTaskDatabase &database()
{
    if (!g_database) {
        g_database = std::make_unique<SeededTaskDatabase>();
    }
    return *g_database;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double queryOnceMs(ProviderContainer &c)
{
    const CoreDataQueryDTO query = TaskGroupBuilder::query(currentTaskListInputs(c));
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(query)).size());
    return msSince(start);
}

double median(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A shown list page of its own provider container (so its list is built from scratch).
struct ShownList
{
    ShownList()
    {
        window.resize(1280, 800);
        list = new TaskListWidget(&window);
        list->resize(window.size());
        window.show();
    }
    bool showsRows() const { return list->page() == 3 && list->model()->rowCount() > 0; }
    void waitForRows()
    {
        while (!showsRows()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    QListView *rows() const { return list->list()->rowsView(); }

    ScopedProviderContainer providers;
    QWidget window;
    TaskListWidget *list = nullptr;
};

void BM_QuerySameRows(benchmark::State &state)
{
    database();
    ScopedProviderContainer providers;
    for (auto _ : state) {
        state.SetIterationTime(queryOnceMs(providers.container()) / 1000.0);
    }
}

void BM_FirstRowsShown(benchmark::State &state)
{
    database();
    double queryTotal = 0;
    int n = 0;
    for (auto _ : state) {
        {
            ScopedProviderContainer probe;
            queryTotal += queryOnceMs(probe.container());
        }
        ++n;
        const auto start = std::chrono::steady_clock::now();
        ShownList shown;
        shown.waitForRows();
        shown.list->list()->repaint();
        state.SetIterationTime(msSince(start) / 1000.0);
        state.counters["rows"] = shown.list->model()->rowCount();
    }
    state.counters["query_ms"] = queryTotal / n;
    state.counters["goal_ms"] = 1.5 * queryTotal / n + 50;
}

void BM_ScrollPage(benchmark::State &state)
{
    database();
    ShownList shown;
    shown.waitForRows();
    QScrollBar *bar = shown.list->list()->verticalScrollBar();
    std::vector<double> pages;
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        const auto start = std::chrono::steady_clock::now();
        bar->setValue(next > bar->maximum() ? 0 : next);
        shown.list->list()->repaint();
        const double ms = msSince(start);
        pages.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["median_ms"] = median(pages);
    state.counters["max_scroll_px"] = bar->maximum();
}

void BM_CompleteRow(benchmark::State &state)
{
    database();
    ShownList shown;
    shown.waitForRows();
    TaskListModel &model = *shown.list->model();
    std::vector<double> repaints, regroups;
    double queryTotal = 0;
    for (auto _ : state) {
        queryTotal += queryOnceMs(shown.providers.container());
        // The first open task on screen.
        QString id;
        for (int r = 0; r < model.rowCount() && id.isEmpty(); ++r) {
            const TodoWithCategory *t = model.taskAt(r);
            if (t && t->todo.complete == 0) {
                id = t->todo.todoIndexId;
            }
        }
        if (id.isEmpty()) {
            state.SkipWithError("no open task");
            break;
        }
        const QString groupBefore = model.groupAt(model.rowOfKey(id))->key;
        const auto start = std::chrono::steady_clock::now();
        model.toggleComplete(id);
        shown.rows()->viewport()->repaint();
        repaints.push_back(msSince(start));
        while (model.rowOfKey(id) >= 0 && model.groupAt(model.rowOfKey(id))->key == groupBefore) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        shown.list->list()->repaint();
        const double ms = msSince(start);
        regroups.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double queryMs = queryTotal / std::max<size_t>(1, regroups.size());
    state.counters["repaint_ms"] = median(repaints);
    state.counters["regrouped_ms"] = median(regroups);
    state.counters["query_ms"] = queryMs;
    state.counters["goal_ms"] = 1.5 * queryMs + 50;
}

} // namespace

BENCHMARK(BM_QuerySameRows)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_FirstRowsShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK(BM_CompleteRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    // As the application does first thing, so the lists are measured with its heap.
    MemoryPolicy::applyAtStart();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    applyApplicationIdentity();
    IconUtil::initAssets();
    LogUtil::setEnabled(false);
    // `--write-profile` or `--write-empty-profile`: store the benchmark's tasks (or none) as the
    // profile of the current XDG folders, past the welcome pages and the sample tasks and on the
    // list page, for bench/startup_rows.sh; nothing is measured.
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--write-profile")) || args.contains(QStringLiteral("--write-empty-profile"))) {
        QDir().mkpath(QFileInfo(DBHelper::databasePath()).absolutePath());
        QDir().mkpath(QFileInfo(SpUtil::defaultFilePath()).absolutePath());
        {
            SeededTaskDatabase seeded(SpUtil::defaultFilePath(), DBHelper::databasePath(),
                args.contains(QStringLiteral("--write-profile")) ? kTasks : 0);
        }
        for (int n = 1; n <= 8; ++n) {
            QCoro::waitFor(SpUtil::putBool(WelcomeState::key(n), true));
        }
        // A profile that holds thousands of tasks was started long ago: its sample tasks were
        // written at that first start and are not written again.
        QCoro::waitFor(SpUtil::putBool(QStringLiteral("init_data_created"), true));
        QCoro::waitFor(SpUtil::putInt(PageIndexNotifier::kKey, static_cast<int>(PageIndex::list)));
        SpUtil::flush();
        DBHelper::resetForTests();
        return 0;
    }
    ScopedProviderContainer scoped;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_database.reset();
    DBHelper::resetForTests();
    return 0;
}
