// The schedule's month view over 10,000 dated tasks spread over two years around today, 3 %
// of them repeating (daily, weekly, monthly, yearly and lunar yearly), the window at 1280 × 800.
//
//   BM_ExpandEvents   the full expansion of the query's rows into events (no database)
//   BM_ScheduleQuery  the schedule's whole joined list read once (its first answer, and any
//                     answer after a category or tag changed)
//   BM_MonthChange    from a change of the shown month to the end of the month view's paint,
//                     the event list and its layout included (goal: median ≤ 50 ms)
//   BM_TaskChange     from one task's change written to the database to the month view painted
//                     again, the live query and the expansion included (goal: median ≤ 50 ms)

#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/CoreDataDao.h"
#include "core/db/DBHelper.h"
#include "core/schedule/ScheduleDataStream.h"
#include "core/schedule/ScheduleEvents.h"
#include "core/shell/AppIdentity.h"
#include "ui/schedule/ScheduleMonthView.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/shell/IconUtil.h"

#include <QApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace tarnwick;

namespace {

constexpr int kScheduleTasks = 10000;
constexpr qint64 kScheduleUser = 7;

QString scheduleTaskId(int i)
{
    return QStringLiteral("7_1735689600000_s%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Every 33rd task repeats (about 3 %), cycling through the rules.
Todo scheduleTask(int i, const QDate &today)
{
    Todo t { .todoIndexId = scheduleTaskId(i),
        .importantLevel = i % 3,
        .generateTime = 1735689600000 + i,
        .title = QStringLiteral("第%1个日程：季度复盘会议").arg(i),
        .syncState = 100,
        .userId = kScheduleUser,
        .ownerId = kScheduleUser };
    t.type = 1;
    const QDate d = today.addDays(i % 730 - 365);
    t.dateYear = d.year();
    t.dateMonth = d.month();
    t.dateDay = d.day();
    if (i % 2 == 0) {
        t.timeHour = 8 + i % 12;
        t.timeMinute = (i % 4) * 15;
    }
    if (i % 33 == 0) {
        switch ((i / 33) % 5) {
        case 0:
            t.repeatMode = 1;
            break;
        case 1:
            t.repeatMode = 2;
            t.selectedWeeks = QStringLiteral("[1,3,5]");
            break;
        case 2:
            t.repeatMode = 3;
            t.selectedMonths = QStringLiteral("[1,15]");
            break;
        case 3:
            t.repeatMode = 4;
            t.selectedYearsMonth = d.month();
            t.selectedYearsDay = d.day();
            break;
        default:
            t.repeatMode = 4;
            t.lunarMode = 1;
            t.selectedYearsMonthLunar = 8;
            t.selectedYearsDayLunar = 15;
            break;
        }
        t.repeatPeriod = 1;
    }
    if (i % 9 == 0) {
        t.complete = 1;
        t.completeTime = 1735689600000 + i;
    }
    return t;
}

struct ScheduleBenchState
{
    ScheduleBenchState()
    {
        QCoro::waitFor(SpUtil::initAt(dir.filePath("settings.json")));
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), kScheduleUser));
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("schedule_mode"), 6));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath("bench.db"));
        QList<Todo> todos;
        const QDate today = QDate::currentDate();
        for (int i = 0; i < kScheduleTasks; ++i) {
            todos.append(scheduleTask(i, today));
        }
        QCoro::waitFor(CoreDataDao::instance().insertList(todos));
        window.resize(1280, 800);
        page = new SchedulePage(&window);
        page->resize(1280, 800);
        window.show();
        waitFor([this] { return !page->events().isEmpty(); });
    }
    template <typename F> static void waitFor(F done)
    {
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 5);
        }
    }
    QTemporaryDir dir;
    ScopedProviderContainer scoped;
    QWidget window;
    SchedulePage *page = nullptr;
};

std::unique_ptr<ScheduleBenchState> g_schedule;

ScheduleBenchState &scheduleState()
{
    if (!g_schedule) {
        g_schedule = std::make_unique<ScheduleBenchState>();
    }
    return *g_schedule;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExpandEvents(benchmark::State &state)
{
    ScheduleBenchState &s = scheduleState();
    const auto rows = QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(
        ScheduleDataStream::buildQuery(ScheduleSetting {}, kScheduleUser)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ScheduleEvents::getDataSource({}, rows).size());
        state.SetIterationTime(msSince(start) / 1000.0);
    }
    state.counters["events"] = static_cast<double>(s.page->events().size());
}

void BM_ScheduleQuery(benchmark::State &state)
{
    scheduleState();
    const CoreDataQueryDTO query = ScheduleDataStream::buildQuery(ScheduleSetting {}, kScheduleUser);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(QCoro::waitFor(CoreDataDao::instance().queryTodoWithCategoryList(query)).size());
        state.SetIterationTime(msSince(start) / 1000.0);
    }
}

void BM_MonthChange(benchmark::State &state)
{
    ScheduleBenchState &s = scheduleState();
    bool forward = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.page->stepPeriod(forward);
        s.page->monthView()->repaint();
        state.SetIterationTime(msSince(start) / 1000.0);
        forward = !forward;
    }
}

void BM_TaskChange(benchmark::State &state)
{
    ScheduleBenchState &s = scheduleState();
    // Task 365 lies on today, in the month shown.
    const QDate today = QDate::currentDate();
    Todo task = QCoro::waitFor(CoreDataDao::instance().queryCoreDataWithIndexId(scheduleTaskId(365)))
                    .value_or(scheduleTask(365, today));
    int edit = 0;
    for (auto _ : state) {
        task.title = QStringLiteral("第365个日程：改过%1次").arg(++edit);
        const MyEvent *before = s.page->events().constData();
        const int paints = s.page->monthView()->paints();
        const auto start = std::chrono::steady_clock::now();
        QCoro::waitFor(CoreDataDao::instance().update(task, true));
        // The page replaces its event list when the query's answer arrives; the month view has
        // painted it once its paint count moved after that.
        ScheduleBenchState::waitFor([&s, before] { return s.page->events().constData() != before; });
        ScheduleBenchState::waitFor([&s, paints] { return s.page->monthView()->paints() > paints; });
        state.SetIterationTime(msSince(start) / 1000.0);
        bool shown = false;
        for (const MyEvent &e : s.page->events()) {
            shown = shown || e.subject() == task.title;
        }
        if (!shown) {
            state.SkipWithError("the changed task is not among the events");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_ExpandEvents)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ScheduleQuery)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
// The median of 20 single runs.
BENCHMARK(BM_MonthChange)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TaskChange)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    applyApplicationIdentity();
    IconUtil::initAssets();
    LogUtil::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_schedule.reset();
    DBHelper::resetForTests();
    return 0;
}
