#include "core/base/EventBus.h"
#include "core/base/FakeClock.h"
#include "core/base/FunctionProxy.h"
#include "core/tasks/TaskCompletedEvent.h"

#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tarnwick;

namespace {
struct Recorder
{
    std::vector<qint64> runs;
    void record() { runs.push_back(Clock::instance().nowMs()); }
};
Recorder g_a, g_b;
void runA()
{
    g_a.record();
}
void runB()
{
    g_b.record();
}

class DebounceTest : public ::testing::Test
{
protected:
    void SetUp() override { g_a = {}, g_b = {}; }
    void TearDown() override { FunctionProxy::cancelAll(); }
    ScopedFakeClock clock { 0 };
};

void flushEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
} // namespace

// A burst runs the function once, one time-out after the last request.
TEST_F(DebounceTest, BurstRunsOnceAfterLastRequest)
{
    for (qint64 at : { 0, 900, 1800 }) {
        clock->advance(at - clock->nowMs());
        FunctionExtension::debounce (&runA)();
    }
    clock->advance(999);
    EXPECT_TRUE(g_a.runs.empty());
    clock->advance(1);
    EXPECT_EQ(g_a.runs, std::vector<qint64> { 2800 });
    clock->advance(5000);
    EXPECT_EQ(g_a.runs.size(), 1u);
}

// A call left waiting on a clock that is gone (a finished test's fake clock) does not stop
// the next request: that one waits on the clock now in use.
TEST_F(DebounceTest, PendingCallOutlivesItsClock)
{
    {
        ScopedFakeClock earlier { 0 };
        FunctionExtension::debounce (&runA)();
    }
    Clock::setInstance(&clock.clock);
    FunctionExtension::debounce (&runA)();
    clock->advance(1000);
    EXPECT_EQ(g_a.runs, std::vector<qint64> { 1000 });
}

// Different functions keep separate pending calls.
TEST_F(DebounceTest, DifferentFunctionsDoNotDelayEachOther)
{
    FunctionExtension::debounce (&runA)();
    clock->advance(500);
    FunctionExtension::debounce (&runB)();
    clock->advance(500);
    EXPECT_EQ(g_a.runs, std::vector<qint64> { 1000 });
    clock->advance(500);
    EXPECT_EQ(g_b.runs, std::vector<qint64> { 1500 });
}

// Wrappers of one function share one pending call, whatever they capture; the latest request's
// time-out counts.
TEST_F(DebounceTest, SameCodeSharesOneCallWithLatestTimeout)
{
    std::vector<int> seen;
    auto request = [&](int value, int timeout) {
        FunctionExtension::debounce([&seen, value] { seen.push_back(value); }, timeout)();
    };
    request(1, 1000);
    clock->advance(100);
    request(2, 600);
    clock->advance(599);
    EXPECT_TRUE(seen.empty());
    clock->advance(1);
    EXPECT_EQ(seen, std::vector<int> { 2 });
    EXPECT_EQ(clock->nowMs(), 700);
}

struct TaskDone
{
    int id;
};
struct Other
{
};

// Events arrive after the posting call, in order, only for their type, and never to a listener
// that subscribed after they were posted.
TEST(EventBusTest, DeliversByTypeInOrderWithoutReplay)
{
    EventBus bus;
    std::vector<int> got;
    int others = 0;
    bus.post(TaskDone { 0 }); // nobody listens: lost
    auto sub = bus.subscribe<TaskDone>(nullptr, [&](const TaskDone &e) { got.push_back(e.id); });
    auto otherSub = bus.subscribe<Other>(nullptr, [&](const Other &) { ++others; });
    bus.post(TaskDone { 1 });
    bus.post(TaskDone { 2 });
    EXPECT_TRUE(got.empty());
    flushEvents();
    EXPECT_EQ(got, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(others, 0);

    bus.post(TaskDone { 3 });
    std::vector<int> late;
    auto lateSub = bus.subscribe<TaskDone>(nullptr, [&](const TaskDone &e) { late.push_back(e.id); });
    sub.cancel();
    flushEvents();
    EXPECT_EQ(got, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(late.empty());
}

// A listener whose context object is gone receives nothing.
TEST(EventBusTest, DeadContextEndsSubscription)
{
    EventBus bus;
    int count = 0;
    auto *context = new QObject;
    auto sub = bus.subscribe<TaskDone>(context, [&](const TaskDone &) { ++count; });
    bus.post(TaskDone { 1 });
    delete context;
    flushEvents();
    EXPECT_EQ(count, 0);
}

// The completed-task event carries its task through the process-wide bus.
TEST(EventBusTest, TaskCompletedEventReachesListener)
{
    QString seen;
    auto sub = eventBus().subscribe<TaskCompletedEvent>(
        nullptr, [&](const TaskCompletedEvent &e) { seen = e.todo.todoIndexId; });
    Todo todo;
    todo.todoIndexId = "-1_1_abcdefghij";
    eventBus().post(TaskCompletedEvent { todo });
    flushEvents();
    EXPECT_EQ(seen, todo.todoIndexId);
}
