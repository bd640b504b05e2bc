#include "NetTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/net/AccountRefreshTrigger.h"
#include "core/net/ServerConnectionNotifier.h"

#include <QCoro/QCoroSignal>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// A refresh that stays in flight until the test lets it end.
class RefreshGate : public QObject
{
    Q_OBJECT
public:
    int started = 0;
    int ended = 0;
    bool held = true;
    void release() { Q_EMIT released(); }
    AccountRefreshTrigger::Refresh refresh()
    {
        return [this] { return run(this); };
    }
Q_SIGNALS:
    void released();

private:
    static QCoro::Task<void> run(RefreshGate *gate)
    {
        ++gate->started;
        if (gate->held) {
            co_await qCoro(gate, &RefreshGate::released);
        }
        ++gate->ended;
    }
};

class AccountRefreshTriggerTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        signIn(12);
    }
    ScopedFakeClock clock { 1700000000000 };
    RefreshGate gate;
};

} // namespace

// Refused replies while a refresh is in flight start no second one; one of them is answered by one
// more refresh when it ends. Other codes start nothing, and nothing runs without a refresh
// installed or without a signed-in user.
TEST_F(AccountRefreshTriggerTest, OneRefreshInFlight)
{
    AccountRefreshTrigger trigger;
    trigger.noteReply(20002);
    trigger.setRefresh(gate.refresh());
    EXPECT_EQ(gate.started, 1) << "a refused reply before the workspace was there is answered once it is";
    for (int code : { 20002, 20003, 20002 }) {
        trigger.noteReply(code);
    }
    clock->advance(10000);
    EXPECT_EQ(gate.started, 1);
    EXPECT_TRUE(trigger.isRefreshing());
    gate.release();
    ASSERT_TRUE(processEventsUntil([&] { return gate.started == 2; }))
        << "the replies refused during the refresh were not answered after it";
    gate.held = false;
    gate.release();
    ASSERT_TRUE(processEventsUntil([&] { return !trigger.isRefreshing(); }));
    clock->advance(10000);
    EXPECT_EQ(gate.started, 2);

    for (int code : { 200, 500, -1, 40300, 20001 }) {
        trigger.noteReply(code);
    }
    signIn(-1, QString());
    trigger.noteReply(20002);
    clock->advance(10000);
    EXPECT_EQ(gate.started, 2) << "a code that does not end the session, or nobody signed in";
}

// Refreshes start at least 3 s apart on the product's clock: a refused reply within the gap is
// answered when the gap ends, without another reply; one still waiting at a sign-out is dropped.
TEST_F(AccountRefreshTriggerTest, OneRefreshPerGap)
{
    gate.held = false;
    AccountRefreshTrigger trigger;
    trigger.setRefresh(gate.refresh());
    trigger.noteReply(20003);
    EXPECT_EQ(gate.started, 1);
    clock->advance(1000);
    trigger.noteReply(20002);
    trigger.noteReply(20002);
    clock->advance(1999);
    EXPECT_EQ(gate.started, 1);
    clock->advance(1);
    EXPECT_EQ(gate.started, 2) << "3000 ms after the first";
    clock->advance(2000);
    trigger.noteReply(20002);
    clock->advance(999);
    EXPECT_EQ(gate.started, 2);
    clock->advance(1);
    EXPECT_EQ(gate.started, 3);

    clock->advance(1000);
    trigger.noteReply(20002);
    signIn(-1, QString());
    clock->advance(5000);
    EXPECT_EQ(gate.started, 3) << "signed out while the reply waited";
}

// The health probe hands the codes of its replies to the workspace's refresh: only those that end
// the session start it.
TEST_F(AccountRefreshTriggerTest, HealthProbeRepliesThatEndTheSession)
{
    ScriptedDio dio;
    DioManager::setInstance(&dio);
    gate.held = false;
    AccountRefreshTrigger &trigger = globalProviderContainer().read(accountRefreshTriggerProvider);
    trigger.setRefresh(gate.refresh());
    const QList<std::pair<int, int>> cases { { 200, 0 }, { 500, 0 }, { 20002, 1 }, { 20003, 1 } };
    for (const auto &[code, refreshes] : cases) {
        SCOPED_TRACE(code);
        clock->advance(AccountRefreshTrigger::kGapMs);
        gate.started = 0;
        dio.replyEnvelope(code, QStringLiteral("msg"));
        EXPECT_EQ(drive(ServerHealthService::probe(CancelToken {})), code == 200);
        EXPECT_EQ(gate.started, refreshes);
    }
    trigger.setRefresh({});
}

#include "AccountRefreshTriggerTest.moc"
