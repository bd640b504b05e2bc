// Calendar computations: the lunar conversion of every day 1888-02-12 … 2111-12-31 (the same
// sweep bench/calendar-compare runs in lunar-javascript), the solar terms of 200 years, the
// day-cell label of a month view, and the longest repeat scan (a yearly lunar date).

#include "core/calendar/FestivalUtil.h"
#include "core/calendar/LunarUtil.h"
#include "core/calendar/SolarTermUtil.h"
#include "core/model/Todo.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <array>
#include <vector>

using namespace tarnwick;

namespace {

const std::vector<std::array<int, 3>> &sweepDays()
{
    static const std::vector<std::array<int, 3>> days = [] {
        std::vector<std::array<int, 3>> list;
        for (QDate d(1888, 2, 12); d <= QDate(2111, 12, 31); d = d.addDays(1)) {
            list.push_back({ d.year(), d.month(), d.day() });
        }
        return list;
    }();
    return days;
}

void BM_SolarToLunarSweep(benchmark::State &state)
{
    const auto &days = sweepDays();
    for (auto _ : state) {
        long sum = 0;
        for (const auto &[y, m, d] : days) {
            const LunarDate lunar = LunarUtil::solarToLunar(y, m, d);
            sum += lunar.year + lunar.month + lunar.day + lunar.leap;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["days"] = static_cast<double>(days.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(days.size()));
}
BENCHMARK(BM_SolarToLunarSweep)->Unit(benchmark::kMillisecond);

void BM_SolarTerms200Years(benchmark::State &state)
{
    for (auto _ : state) {
        for (int year = 1900; year < 2100; ++year) {
            benchmark::DoNotOptimize(SolarTermUtil::getSolarTerms(year));
        }
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_SolarTerms200Years)->Unit(benchmark::kMillisecond);

// 42 cells of a month view, terms already cached as after the first paint.
void BM_MonthViewLabels(benchmark::State &state)
{
    const QDate first(2024, 1, 29);
    LunarUtil::dayLabel(2024, 2, 1);
    for (auto _ : state) {
        for (int i = 0; i < 42; ++i) {
            const QDate d = first.addDays(i);
            benchmark::DoNotOptimize(LunarUtil::dayLabel(d.year(), d.month(), d.day()));
        }
    }
}
BENCHMARK(BM_MonthViewLabels)->Unit(benchmark::kMicrosecond);

// Ten next dates of a yearly lunar repeat, as the task services precompute them.
void BM_TenYearlyLunarRepeats(benchmark::State &state)
{
    Todo todo;
    todo.dateYear = 2024;
    todo.dateMonth = 9;
    todo.dateDay = 17;
    todo.repeatMode = 4;
    todo.lunarMode = 1;
    todo.selectedYearsMonthLunar = 8;
    todo.selectedYearsDayLunar = 15;
    const QDate anchor(2024, 9, 17);
    for (auto _ : state) {
        Todo t = todo;
        for (int i = 0; i < 10; ++i) {
            const auto next = FestivalUtil::getNextRepeatDate(t, anchor, false);
            if (!next) {
                break;
            }
            t.dateYear = next->year();
            t.dateMonth = next->month();
            t.dateDay = next->day();
            t.number += 1;
        }
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TenYearlyLunarRepeats)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
