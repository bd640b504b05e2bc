// The board's heat map of completed key tasks over a year with 5,000 of them, offscreen.
//
//   BM_QueryAndPaint   from a new heat map stream at 900 px to the grid painted with its data:
//                      the one query, the grid built from its rows and the paint; `median_ms`
//                      over 20 (goal 30)
//   BM_ResizeRepaint   the grid dragged through 300 widths from 1,400 px down to 500 px and back:
//                      `median_ms` per width (rebuild and repaint), `queries` made on the way
//                      (goal: none after the first)

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/db/TrobDao.h"
#include "core/model/CategoryEntity.h"
#include "core/trob/TrobHeatMap.h"
#include "ui/shell/IconUtil.h"
#include "ui/trob/HeatmapWidget.h"
#include "ui/trob/TrobHeatMapWidget.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace tarnwick;

namespace {

// The settings, categories, tasks and marks below all carry this id, so the seeded rows belong to
// the account stored as signed in.
constexpr qint64 kHeatUser = 7;
constexpr int kCompleted = 5000;

// A year of completed key tasks of one account: 5,000 spread over the last 365 days, one in ten
// marked for two periods, each in one of twenty categories.
struct SeededYear
{
    // The user id and the database path are set before getDB opens the file, so the data lands in
    // the temporary folder under that account.
    SeededYear()
    {
        QCoro::waitFor(SpUtil::initAt(dir.filePath("settings.json")));
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), kHeatUser));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath("bench.db"));
        const QDateTime now = QDateTime::currentDateTime();
        QList<Todo> todos;
        auto db = QCoro::waitFor(DBHelper::getDB());
        Batch batch = db->batch();
        for (int c = 0; c < 20; ++c) {
            batch.insert("Category",
                CategoryEntity {
                    .categoryIndexId = QStringLiteral("cat%1").arg(c), .title = "分类", .userId = kHeatUser }
                    .toJson(),
                ConflictAlgorithm::Ignore);
        }
        for (int i = 0; i < kCompleted; ++i) {
            Todo t;
            // The index is padded to six digits, so i = 42 ends in k000042.
            t.todoIndexId = QStringLiteral("7_1735689600000_k%1").arg(i, 6, 10, QLatin1Char('0'));
            t.categoryIndexId = QStringLiteral("cat%1").arg(i % 20);
            t.title = QStringLiteral("关键任务 %1").arg(i);
            t.complete = 1;
            // Tasks lie about 6,307 seconds apart, going back from now: i = 0 is now and i = 4999
            // is 31,529,692 seconds ago, just inside 365 days. The cast comes first because 4999 *
            // 365 * 24 * 3600 does not fit in 32 bits.
            t.completeTime
                = now.addSecs(-static_cast<qint64>(i) * 365 * 24 * 3600 / kCompleted).toMSecsSinceEpoch();
            t.userId = kHeatUser;
            t.ownerId = kHeatUser;
            todos.append(t);
            // Indexes divisible by ten get marks of type 1 and 2, the others type 1 alone: 5,500
            // marks for 5,000 tasks.
            for (int k = 0; k < (i % 10 == 0 ? 2 : 1); ++k) {
                Trob mark;
                mark.trobIndexId = QStringLiteral("m%1_%2").arg(i).arg(k);
                mark.todoIndexId = t.todoIndexId;
                mark.trobType = k + 1;
                mark.startDate = QStringLiteral("2025-01-01 00:00:00.000");
                mark.userId = kHeatUser;
                batch.insert("Trob", mark.toJson(), ConflictAlgorithm::Ignore);
            }
        }
        QCoro::waitFor(CoreDataDao::instance().insertList(todos));
        QCoro::waitFor(db->commit(batch));
    }
    // Removes its folder when destroyed, so the seeded files last exactly as long as this object.
    QTemporaryDir dir;
};

// Built by whichever benchmark runs first and shared with the other, so seeding happens once and
// outside the timed sections.
std::unique_ptr<SeededYear> g_year;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper middle
// value: of 20 runs, the 11th smallest. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The grid widget shown at a width, painted from a stream's grid.
struct ShownGrid
{
    // The window is declared before the grid and so exists when it becomes the grid's parent; it
    // also deletes the grid. There is no layout, hence the explicit sizes.
    explicit ShownGrid(int width)
        : grid(new HeatmapWidget(&TrobHeatMapWidget::colorSteps, &window))
    {
        window.resize(width, 400);
        grid->resize(width, grid->heightForWidth(width));
        window.show();
    }
    void paint(const HeatmapData<CustomHeatItem> &data)
    {
        QList<HeatItem> cells;
        cells.reserve(data.items.size());
        for (const CustomHeatItem &item : data.items) {
            cells.append(static_cast<const HeatItem &>(item));
        }
        grid->setData(data.columnLabels, data.rowLabels, std::move(cells));
        // The height is asked for again after setData, since it may depend on the new rows and
        // columns.
        grid->resize(grid->width(), grid->heightForWidth(grid->width()));
        // repaint() paints before it returns, which keeps the painting inside the caller's timing;
        // update() would leave it to the event loop.
        grid->repaint();
    }
    QWidget window;
    HeatmapWidget *grid;
};

// Runs the event loop until the stream holds a value or an error, sleeping between events instead
// of spinning.
void waitForGrid(const TrobHeatMapStream &stream)
{
    while (!stream.value() && stream.error().isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void BM_QueryAndPaint(benchmark::State &state)
{
    if (!g_year) {
        g_year = std::make_unique<SeededYear>();
    }
    std::vector<double> runs;
    int counted = 0;
    for (auto _ : state) {
        ScopedProviderContainer providers;
        // Made and shown before the clock starts, so creating the window is not measured.
        ShownGrid shown(900);
        const auto start = std::chrono::steady_clock::now();
        globalProviderContainer().read(heatmapContainerWidthProvider).setWidth(900);
        TrobHeatMapStream stream(globalProviderContainer());
        waitForGrid(stream);
        shown.paint(*stream.value());
        // Read before the cells are summed below, so the counting stays out of the result.
        const double ms = msSince(start);
        runs.push_back(ms);
        // The library expects seconds: 30 ms is passed as 0.03.
        state.SetIterationTime(ms / 1000.0);
        // Starts again each run, so the counter shows one grid's total and not the sum of 20.
        counted = 0;
        for (const CustomHeatItem &item : stream.value()->items) {
            counted += item.count;
        }
        state.counters["columns"] = stream.columns();
    }
    state.counters["median_ms"] = median(runs);
    state.counters["tasks_on_grid"] = counted;
    state.counters["goal_ms"] = 30;
}

void BM_ResizeRepaint(benchmark::State &state)
{
    if (!g_year) {
        g_year = std::make_unique<SeededYear>();
    }
    ScopedProviderContainer providers;
    HeatmapContainerWidthNotifier &width = globalProviderContainer().read(heatmapContainerWidthProvider);
    width.setWidth(1400);
    TrobHeatMapStream stream(globalProviderContainer());
    waitForGrid(stream);
    // Taken once the first grid is there, so the `queries` counter holds only what the resizing
    // adds.
    const int queriesBefore = stream.queries();
    ShownGrid shown(1400);
    std::vector<double> steps;
    for (auto _ : state) {
        // 900 / 6 makes 150 steps, so each direction visits 151 widths with both ends included,
        // 302 timings in all.
        for (int w = 1400; w >= 500; w -= 6) {
            const auto start = std::chrono::steady_clock::now();
            width.setWidth(w);
            shown.grid->resize(w, shown.grid->heightForWidth(w));
            // No events are processed between setWidth and this read, so the paint uses the grid
            // the stream holds at that moment.
            shown.paint(*stream.value());
            steps.push_back(msSince(start));
        }
        for (int w = 500; w <= 1400; w += 6) {
            const auto start = std::chrono::steady_clock::now();
            width.setWidth(w);
            shown.grid->resize(w, shown.grid->heightForWidth(w));
            shown.paint(*stream.value());
            steps.push_back(msSince(start));
        }
        // The iteration reports the median width, not the time of the whole drag.
        state.SetIterationTime(median(steps) / 1000.0);
    }
    state.counters["median_ms"] = median(steps);
    state.counters["queries"] = stream.queries() - queriesBefore;
}

} // namespace

// UseManualTime makes the library take the times given to SetIterationTime; the fixed count keeps
// it from choosing its own number of runs.
BENCHMARK(BM_QueryAndPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_ResizeRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while being constructed. A
    // platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    IconUtil::initAssets();
    LogUtil::setEnabled(false);
    ScopedProviderContainer scoped;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a global it would otherwise be destroyed after main returns, when the application object
    // is gone.
    g_year.reset();
    DBHelper::resetForTests();
    return 0;
}
