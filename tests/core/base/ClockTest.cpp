/*
 * Moves a fake clock forward by hand, so firing order, firing times and tick counts can be checked
 * exactly without real waiting.
 */
#include "core/base/ClockTimer.h"
#include "core/base/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarnwick;

// Timers fire in due order, each seeing "now" at its own due time.
TEST(FakeClock, FiresDueTimersInOrderAtTheirOwnTime)
{
    ScopedFakeClock clock(1000);
    std::vector<std::pair<int, qint64>> fired;
    clock->schedule(300, nullptr, [&] { fired.push_back({ 3, Clock::instance().nowMs() }); });
    clock->schedule(100, nullptr, [&] { fired.push_back({ 1, Clock::instance().nowMs() }); });
    const auto cancelled = clock->schedule(200, nullptr, [&] { fired.push_back({ 2, 0 }); });
    clock->cancel(cancelled);
    // Time goes from 1000 to 1250, past the due times 1100 and 1200, but the second timer was
    // cancelled. The callback reads 1100, not 1250.
    clock->advance(250);
    EXPECT_EQ(fired, (std::vector<std::pair<int, qint64>> { { 1, 1100 } }));
    // Landing exactly on the due time 1300 is enough to fire.
    clock->advance(50);
    EXPECT_EQ(fired.back(), (std::pair<int, qint64> { 3, 1300 }));
    EXPECT_EQ(clock->nowMs(), 1300);
}

// A repeating ClockTimer keeps ticking; a destroyed context never sees its callback.
TEST(FakeClock, RepeatingTimerAndDeadContext)
{
    ScopedFakeClock clock;
    ClockTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ClockTimer::timeout, [&] { ++ticks; });
    timer.start(1000);
    // Ticks fall at 1000, 2000 and 3000 ms; the remaining 500 ms yield none.
    clock->advance(3500);
    EXPECT_EQ(ticks, 3);
    timer.stop();
    clock->advance(5000);
    EXPECT_EQ(ticks, 3);

    bool called = false;
    auto *context = new QObject;
    clock->schedule(10, context, [&] { called = true; });
    delete context;
    clock->advance(20);
    EXPECT_FALSE(called);
}
