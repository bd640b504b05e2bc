#include "ServerTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/db/DBHelper.h"
#include "core/net/SocketIOHelper.h"

#include <QJsonArray>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// The test server pings every 300 ms and waits 600 ms for the answer.
class LiveConnectionServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A connection that comes back after a loss looks for unsent changes in the database:
        // the test's own file, closed before the test ends, not one still opening at exit.
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        user = uniqueUserId();
        signInOnServer(user);
        SyncV2All::setPullRequestObserver([this](SyncPullRequest r) { pulls.append(r); });
    }
    void TearDown() override
    {
        helper.dispose();
        SyncV2All::setPullRequestObserver({});
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        ServerTest::TearDown();
    }
    // What the server saw of this user's sockets, once it saw at least `atLeast`.
    QJsonObject socketState(QJsonObject atLeast = {})
    {
        atLeast.insert(QStringLiteral("userId"), user);
        return control(QStringLiteral("/__test/socket/state"), atLeast);
    }
    void connectAndRegister()
    {
        helper.init();
        ASSERT_TRUE(processEventsUntil([&] { return helper.isConnected(); }));
    }
    qint64 user = 0;
    SocketIOHelper helper;
    QList<SyncPullRequest> pulls;
};
} // namespace

// Connected, the socket registers once and answers the server's pings over several intervals
// without being dropped; messages from other devices start downloads, its own are dropped.
TEST_F(LiveConnectionServerTest, RegisterHeartbeatAndMessages)
{
    connectAndRegister();
    const QJsonObject state = socketState({ { "registers", 1 }, { "pongs", 4 } });
    const QJsonObject expected { { "userId", QString::number(user) }, { "deviceId", deviceId },
        { "client_type", "pc" } };
    EXPECT_EQ(state.value("registers").toArray(), QJsonArray { expected });
    EXPECT_GE(state.value("pongs").toInt(), 4);
    EXPECT_EQ(state.value("connects").toInt(), 1) << "the heartbeat kept the first connection";
    EXPECT_EQ(state.value("connected").toInt(), 1);

    const auto emitMessage = [&](const QString &device, const QString &syncWho) {
        control(QStringLiteral("/__test/socket/emit"),
            { { "userId", user }, { "event", "message" },
                { "payload",
                    QJsonObject { { "messageType", "sync" },
                        { "data", QJsonObject { { "deviceId", device }, { "syncWho", syncWho } } } } } });
    };
    emitMessage(deviceId, QStringLiteral("todo"));
    emitMessage(QStringLiteral("other-device"), QStringLiteral("categoryMember"));
    ASSERT_TRUE(processEventsUntil([&] { return !pulls.isEmpty(); }));
    EXPECT_TRUE(pulls.at(0).resetCategoryMemberCursorOnce) << "this device's own message was dropped";

    helper.disconnect();
    EXPECT_EQ(socketState({ { "disconnects", 1 } }).value("connected").toInt(), 0);
    EXPECT_FALSE(helper.isReconnectTimerActive());
}

// A lost transport: the socket reconnects 5 s later by itself and registers again, with one
// connection at a time. What other devices announced meanwhile never came: the connection that
// is back asks for one download (the first connection asks for none).
TEST_F(LiveConnectionServerTest, TransportCloseReconnects)
{
    ScopedFakeClock clock(1700000000000);
    connectAndRegister();
    socketState({ { "registers", 1 } });
    EXPECT_TRUE(pulls.isEmpty()) << "the first connection downloads nothing by itself";

    control(QStringLiteral("/__test/socket/close-transport"), { { "userId", user } });
    ASSERT_TRUE(processEventsUntil([&] { return !helper.isConnected(); }));
    EXPECT_TRUE(helper.socket()->isActive());
    EXPECT_TRUE(helper.isReconnectTimerActive());
    clock->advance(4999);
    EXPECT_EQ(helper.socket()->transportsOpened(), 1);
    clock->advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return helper.isConnected(); }));
    const QJsonObject state = socketState({ { "registers", 2 }, { "connects", 2 } });
    EXPECT_EQ(state.value("registers").toArray().size(), 2);
    EXPECT_EQ(state.value("connected").toInt(), 1) << "one connection, never two";
    EXPECT_EQ(helper.socket()->transportsOpened(), 2);
    ASSERT_EQ(pulls.size(), 1) << "the connection that came back asks for what it missed";
    EXPECT_FALSE(pulls.at(0).force);
    EXPECT_FALSE(pulls.at(0).resetCategoryMemberCursorOnce);
}

// The server ends the session: the socket does not reconnect by itself; the 30 s timer does.
TEST_F(LiveConnectionServerTest, ServerDisconnectWaitsForTheTimer)
{
    ScopedFakeClock clock(1700000000000);
    connectAndRegister();
    socketState({ { "registers", 1 } });

    control(QStringLiteral("/__test/socket/disconnect"), { { "userId", user } });
    ASSERT_TRUE(processEventsUntil([&] { return !helper.isConnected(); }));
    EXPECT_FALSE(helper.socket()->isActive());
    EXPECT_TRUE(helper.isReconnectTimerActive());
    clock->advance(29999);
    EXPECT_EQ(helper.socket()->transportsOpened(), 1);
    clock->advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return helper.isConnected(); }));
    EXPECT_EQ(socketState({ { "registers", 2 } }).value("connected").toInt(), 1);
}

// A connect whose token is not the user's is refused before anything is registered; the 30 s
// timer tries again, and succeeds once the token is right.
TEST_F(LiveConnectionServerTest, RejectedConnect)
{
    ScopedFakeClock clock(1700000000000);
    const QString right = token;
    signIn(user, QStringLiteral("stolen-or-stale"));
    helper.init();
    EXPECT_GE(socketState({ { "rejects", 1 } }).value("rejects").toInt(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return !helper.socket()->isActive(); }));
    EXPECT_FALSE(helper.isConnected());
    EXPECT_TRUE(helper.isReconnectTimerActive());
    EXPECT_EQ(socketState().value("registers").toArray().size(), 0);

    signIn(user, right);
    clock->advance(30000);
    ASSERT_TRUE(processEventsUntil([&] { return helper.isConnected(); }));
    EXPECT_EQ(socketState({ { "registers", 1 } }).value("registers").toArray().size(), 1);
}

// A workspace built after a sign-in starts the connection again, sometimes while the first start
// is still connecting. A start for the same user and token keeps the one connection; a new token
// replaces it with a connection that carries the new token.
TEST_F(LiveConnectionServerTest, StartedAgain)
{
    helper.init();
    helper.init(); // while the first start is still connecting
    ASSERT_TRUE(processEventsUntil([&] { return helper.isConnected(); })) << "no connection after two starts";
    socketState({ { "registers", 1 } });

    helper.init(); // connected, same user and token
    EXPECT_TRUE(helper.isConnected()) << "the working connection was closed";
    EXPECT_EQ(helper.socket()->transportsOpened(), 1);
    QJsonObject state = socketState({ { "registers", 1 } });
    EXPECT_EQ(state.value("connects").toInt(), 1);
    EXPECT_EQ(state.value("connected").toInt(), 1);

    signInOnServer(user); // a new token; the server takes only that one from now on
    helper.init();
    ASSERT_TRUE(processEventsUntil([&] { return helper.isConnected(); })) << "no connection with the new token";
    state = socketState({ { "connects", 2 }, { "registers", 2 }, { "disconnects", 1 } });
    EXPECT_EQ(state.value("connected").toInt(), 1) << "one connection, never two";
    EXPECT_EQ(state.value("rejects").toInt(), 0);
}
