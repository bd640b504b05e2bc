// From a database change to the regrouped task list, at 10,000 tasks with tags and sub-tasks,
// beside the plain read of the same rows in the same run.
//
//   BM_QuerySameRows      the task list's query through the database layer (rows decoded)
//   BM_BuildGroupsOnly    the grouping of those rows alone
//   BM_ChangeToRegrouped  one task written, until the grouped list has delivered its new groups
//
// Each reports the time per iteration; BM_ChangeToRegrouped also reports `query_ms` (the plain
// read measured between its iterations) and `goal_ms` (1.5 × query_ms + 20). The SQLite-only
// step time of the joined statement is in bench_db_tasks.

#include "ListBenchSeed.h"

#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/base/MemoryPolicy.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/model/Tag.h"
#include "core/model/TodoTag.h"
#include "core/model/CategoryEntity.h"
#include "core/lists/TaskListStream.h"
#include "core/shell/AppIdentity.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace tarnwick;

namespace {

using namespace tarnwick::bench;

// The seeded database with the provider container the list reads its inputs from.
struct Fixture
{
    SeededTaskDatabase database;
    ProviderContainer container;
};

std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture) {
        g_fixture = std::make_unique<Fixture>();
    }
    return *g_fixture;
}

CoreDataQueryDTO listQuery() { return TaskGroupBuilder::query(currentTaskListInputs(fixture().container)); }

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double queryOnceMs(const CoreDataQueryDTO &query, qsizetype *rows = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    const qsizetype n = QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(query)).size();
    const double ms = msSince(start);
    if (rows) {
        *rows = n;
    }
    return ms;
}

void BM_QuerySameRows(benchmark::State &state)
{
    const CoreDataQueryDTO query = listQuery();
    qsizetype rows = 0;
    for (auto _ : state) {
        state.SetIterationTime(queryOnceMs(query, &rows) / 1000.0);
    }
    state.counters["rows"] = double(rows);
}

// The list's own share: filtering, bucketing and sorting the rows already read.
void BM_BuildGroupsOnly(benchmark::State &state)
{
    const TaskListInputs in = currentTaskListInputs(fixture().container);
    const QList<TodoWithCategory> rows
        = QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(TaskGroupBuilder::query(in)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(TaskGroupBuilder::build(rows, in));
        state.SetIterationTime(msSince(start) / 1000.0);
    }
    state.counters["rows"] = double(rows.size());
}

void BM_ChangeToRegrouped(benchmark::State &state)
{
    Fixture &f = fixture();
    TaskListStream &list = f.container.read(taskListStreamProvider);
    int deliveries = 0;
    QObject context;
    QObject::connect(&list, &StreamStateBase::changed, &context, [&] {
        if (list.value()) {
            ++deliveries;
        }
    });
    while (!list.value()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const CoreDataQueryDTO query = listQuery();
    Todo edited = *QCoro::waitFor(CoreDataDao::instance().queryCoreDataWithIndexId(idOf(1)));
    double queryTotal = 0;
    int n = 0;
    for (auto _ : state) {
        queryTotal += queryOnceMs(query);
        ++n;
        edited.title = QStringLiteral("改过%1次的待办").arg(n);
        const int before = deliveries;
        const auto start = std::chrono::steady_clock::now();
        QCoro::waitFor(CoreDataDao::instance().update(edited, true));
        while (deliveries == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.SetIterationTime(msSince(start) / 1000.0);
    }
    qsizetype groupedRows = 0;
    for (const TodoListGroup &g : *list.value()) {
        groupedRows += g.todos.size();
    }
    const double queryMs = queryTotal / n;
    state.counters["rows"] = double(groupedRows);
    state.counters["groups"] = double(list.value()->size());
    state.counters["query_ms"] = queryMs;
    state.counters["goal_ms"] = 1.5 * queryMs + 20;
}

} // namespace

BENCHMARK(BM_QuerySameRows)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_BuildGroupsOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_ChangeToRegrouped)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char **argv)
{
    // As the application does first thing, so the lists are measured with its heap.
    MemoryPolicy::applyAtStart();
    QCoreApplication app(argc, argv);
    applyApplicationIdentity();
    LogUtil::setEnabled(false);
    ScopedProviderContainer scoped;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    DBHelper::resetForTests();
    return 0;
}
