#include "NetTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/net/ServerConnectionState.h"

#include <deque>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
struct Step
{
    qint64 delayMs;
    bool ok;
};
std::deque<Step> g_connectionSteps;
int g_probes = 0;

// A probe that answers after the scripted delay on the clock in use.
QCoro::Task<bool> scriptedProbe(CancelToken)
{
    ++g_probes;
    const Step step = g_connectionSteps.empty() ? Step { 0, true } : g_connectionSteps.front();
    if (!g_connectionSteps.empty()) {
        g_connectionSteps.pop_front();
    }
    if (step.delayMs > 0) {
        co_await ClockDelay { step.delayMs };
    }
    co_return step.ok;
}

class ServerConnectionNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_connectionSteps.clear();
        g_probes = 0;
    }
    ServerConnectionStatus status() const { return notifier.value().status; }
    // Runs one probe that answers `ok` at once, at the clock's current time.
    void probe(bool ok)
    {
        g_connectionSteps.push_back({ 0, ok });
        auto task = notifier.probeNow();
        ASSERT_TRUE(processEventsUntil([&] { return task.isReady(); }));
    }

    ScopedFakeClock clock { 1700000000000 };
    ServerConnectionNotifier notifier { &scriptedProbe };
};
} // namespace

// Status over a timeline of successes and failures, with the 30 s grace after a success.
TEST_F(ServerConnectionNotifierTest, StatusTimeline)
{
    EXPECT_EQ(status(), ServerConnectionStatus::unknown);
    probe(false);
    EXPECT_EQ(status(), ServerConnectionStatus::offline) << "a first failure with no success yet";
    EXPECT_EQ(notifier.value().lastErrorMessage, QStringLiteral("health probe failed"));

    const qint64 t = clock->nowMs();
    probe(true);
    EXPECT_EQ(status(), ServerConnectionStatus::online);
    EXPECT_EQ(notifier.value().lastSuccessAt, t);
    EXPECT_TRUE(notifier.value().lastErrorMessage.isEmpty());

    clock->advance(30000);
    probe(false);
    EXPECT_EQ(status(), ServerConnectionStatus::online) << "failure 30000 ms after the success";
    clock->jumpTo(t + 30001);
    probe(false);
    EXPECT_EQ(status(), ServerConnectionStatus::offline) << "failure 30001 ms after the success";
    EXPECT_EQ(notifier.value().lastFailureAt, t + 30001);
    EXPECT_FALSE(notifier.value().isProbing);

    notifier.reset();
    EXPECT_EQ(notifier.value(), ServerConnectionState {});
}

// A probe that outlasts 10 s fails as timed out; its late success changes nothing. One probe at
// a time.
TEST_F(ServerConnectionNotifierTest, TimeoutAndOneAtATime)
{
    g_connectionSteps.push_back({ 15000, true });
    auto slow = notifier.probeNow();
    EXPECT_TRUE(notifier.value().isProbing);
    auto skipped = notifier.probeNow();
    EXPECT_TRUE(skipped.isReady());
    EXPECT_EQ(g_probes, 1);
    clock->advance(10000);
    EXPECT_EQ(notifier.value().lastErrorMessage, QStringLiteral("health probe timed out"));
    EXPECT_FALSE(notifier.value().isProbing);
    EXPECT_EQ(status(), ServerConnectionStatus::offline);
    clock->advance(5000);
    ASSERT_TRUE(processEventsUntil([&] { return slow.isReady(); }));
    EXPECT_EQ(status(), ServerConnectionStatus::offline);
}

// The schedule probes right after the current turn, then every 25 s; pausing stops it, a second
// schedule keeps one timer, reset leaves no timer.
TEST_F(ServerConnectionNotifierTest, Schedule)
{
    notifier.scheduleServerConnectionProbe();
    notifier.scheduleServerConnectionProbe();
    EXPECT_EQ(g_probes, 0);
    ASSERT_TRUE(processEventsUntil([&] { return g_probes >= 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return !notifier.value().isProbing; }));
    const int afterStart = g_probes;
    clock->advance(24999);
    EXPECT_EQ(g_probes, afterStart);
    clock->advance(1);
    EXPECT_EQ(g_probes, afterStart + 1);
    clock->advance(25000);
    EXPECT_EQ(g_probes, afterStart + 2);

    notifier.stopPeriodicProbe();
    clock->advance(100000);
    EXPECT_EQ(g_probes, afterStart + 2);
    notifier.scheduleServerConnectionProbe();
    EXPECT_TRUE(notifier.isPeriodicProbeActive());
    notifier.reset();
    EXPECT_FALSE(notifier.isPeriodicProbeActive());
    EXPECT_EQ(status(), ServerConnectionStatus::unknown);
}
