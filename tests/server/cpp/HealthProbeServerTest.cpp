#include "ServerTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/net/ServerConnectionState.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
const QString kHealth = QStringLiteral("/healthz");

class HealthProbeServerTest : public ServerTest
{
protected:
    void probe(ServerConnectionNotifier &notifier)
    {
        auto task = notifier.probeNow();
        ASSERT_TRUE(processEventsUntil([&] { return task.isReady(); }, 10000));
    }
};
} // namespace

// The real probe: answered means online, a refusing envelope means offline, and a server that
// does not answer is cut off after 10 s with its request cancelled, so no pool slot stays taken.
TEST_F(HealthProbeServerTest, ProbeAgainstTheServer)
{
    ScopedFakeClock clock(1700000000000);
    ServerConnectionNotifier notifier;
    probe(notifier);
    EXPECT_EQ(notifier.value().status, ServerConnectionStatus::online);

    clock->advance(40000);
    fault(kHealth, QStringLiteral("envelope"), 1, { { "code", 500 }, { "msg", "维护中" } });
    probe(notifier);
    EXPECT_EQ(notifier.value().status, ServerConnectionStatus::offline);
    EXPECT_EQ(notifier.value().lastErrorMessage, QStringLiteral("health probe failed"));

    fault(kHealth, QStringLiteral("hold"), 1);
    auto hung = notifier.probeNow();
    EXPECT_EQ(held(kHealth, 1), 1);
    EXPECT_EQ(DioManager::instance().pool().inFlight(), 1);
    clock->advance(10000);
    EXPECT_EQ(notifier.value().lastErrorMessage, QStringLiteral("health probe timed out"));
    ASSERT_TRUE(processEventsUntil([&] { return hung.isReady(); }));
    EXPECT_EQ(DioManager::instance().pool().inFlight(), 0);
    EXPECT_EQ(arrivals(kHealth), 3) << "a cancelled probe is not sent again";
    release(kHealth);
}
