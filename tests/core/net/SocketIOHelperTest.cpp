/*
 * Tests the Socket.IO connection from single packets up to reconnecting. Packet and endpoint
 * functions are checked directly; the helper's reaction to messages is observed through recorded
 * pull requests and a fake notification backend. The connection tests use real local sockets with
 * a fake clock, so they alternate between advancing the clock, which fires timers, and running the
 * event loop, which lets socket events arrive. Both steps are needed: neither one alone carries a
 * reconnect through to its result.
 */
#include "NetTestSupport.h"

#include "core/base/FakeClock.h"
#include "core/detail/DetailState.h"
#include "core/net/SocketIOHelper.h"
#include "core/shell/NotificationBackend.h"
#include "core/shell/NotificationUtil.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// Records notifications instead of showing them, and lets a test play the user's click.
class FakeNotifications : public NotificationBackend
{
public:
    bool setUp(const QString &) override { return true; }
    void show(const QString &id, const QString &title, const QString &body, bool) override
    {
        // The order is id, title, body; the tests read title and body as indexes 1 and 2.
        shown.append({ id, title, body });
    }
    // Sends back the id that the helper itself passed to show(), so the test also covers the way
    // from that id to the task. The index must belong to a notification already shown.
    void click(int i) { Q_EMIT clicked(shown.at(i).at(0)); }
    QList<QStringList> shown;
};

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Gives each test a signed-in user 12 on device "dev-1" and catches the two visible effects of a
// message: pull requests and notifications.
class SocketIOHelperTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // The observer captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        SyncV2All::setPullRequestObserver([this](SyncPullRequest r) { pulls.append(r); });
        auto backend = std::make_unique<FakeNotifications>();
        // Taken before the move, because ownership passes to NotificationUtil. The pointer must
        // not be used once TearDown has replaced the backend.
        notifications = backend.get();
        NotificationUtil::setBackend(std::move(backend));
        // Messages naming this id count as this device's own and start no pull.
        setDevice(QStringLiteral("dev-1"));
        signIn(12);
    }
    void TearDown() override
    {
        NotificationUtil::setBackend(nullptr);
        SyncV2All::setPullRequestObserver({});
        NetTest::TearDown();
    }
    QList<SyncPullRequest> pulls;
    FakeNotifications *notifications = nullptr;
};
} // namespace

// Socket.IO packets: type, namespace, acknowledgement id and data; unreadable ones are refused.
TEST(SocketIOClientTest, PacketParsing)
{
    // Reads as type 2, acknowledgement id 12, then the JSON data. Only the first digit is the
    // type. Without a namespace, "/" applies.
    const auto p = SocketIOClient::parsePacket(QStringLiteral("212[\"message\",{\"a\":1}]"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, 2);
    EXPECT_EQ(p->nsp, QStringLiteral("/"));
    EXPECT_EQ(p->ackId, 12);
    EXPECT_EQ(p->data.toArray().at(0).toString(), QStringLiteral("message"));

    // A namespace starts with a slash and ends at the comma; with no digits after it there is no
    // acknowledgement id.
    const auto ns = SocketIOClient::parsePacket(QStringLiteral("2/admin,[\"x\"]"));
    ASSERT_TRUE(ns);
    EXPECT_EQ(ns->nsp, QStringLiteral("/admin"));
    EXPECT_FALSE(ns->ackId);

    const auto connect = SocketIOClient::parsePacket(QStringLiteral("0{\"sid\":\"abc\"}"));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->type, 0);
    const auto refused = SocketIOClient::parsePacket(QStringLiteral("4{\"message\":\"unauthorized\"}"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->data.toObject().value("message").toString(), QStringLiteral("unauthorized"));
    // Here 3 is the type and 7 the acknowledgement id, followed by the answer's data.
    const auto ack = SocketIOClient::parsePacket(QStringLiteral("37[{\"code\":200}]"));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->ackId, 7);

    // Refused in turn: empty text, no digit, an unknown type, an event without data, one whose
    // name is not text, an empty event, an object in place of the array, an acknowledgement
    // without id, cut-off JSON, and a binary event with an attachment count.
    for (const char *bad : { "", "x", "9", "2", "2[1]", "2[]", "2{\"a\":1}", "3[1]", "2[\"a\"", "51-[\"a\",{}]" }) {
        EXPECT_FALSE(SocketIOClient::parsePacket(QString::fromLatin1(bad))) << bad;
    }
    // The scheme turns from https to wss and the port is kept, but the path "/base" is replaced by
    // the Socket.IO path.
    EXPECT_EQ(SocketIOClient::endpointFor(QUrl("https://api.example.com:33333/base")).toString(),
        QStringLiteral("wss://api.example.com:33333/socket.io/?EIO=4&transport=websocket"));
    EXPECT_EQ(SocketIOClient::endpointFor(QUrl("http://127.0.0.1:4000")).toString(),
        QStringLiteral("ws://127.0.0.1:4000/socket.io/?EIO=4&transport=websocket"));
}

// Sync messages start a download by their "syncWho", except from this device, without data or
// after sign-out.
TEST_F(SocketIOHelperTest, SyncMessages)
{
    // "plain" is a pull that leaves the category member cursor alone; "memberReset" is one that
    // asks for its reset.
    enum Expect { none, plain, memberReset };
    struct Row
    {
        const char *message;
        bool signedIn;
        Expect expect;
    };
    const Row rows[] = {
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"todo"}})", true, plain },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"category"}})", true, plain },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"tag"}})", true, plain },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"todoTags"}})", true, plain },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"trob"}})", true, plain },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"summary"}})", true, plain },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"categoryMember"}})", true, memberReset },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"template"}})", true, none },
        { R"({"messageType":"sync","data":{"deviceId":"dev-1","syncWho":"todo"}})", true, none },
        { R"({"messageType":"sync"})", true, none },
        { R"({"messageType":"sync","data":{"deviceId":"dev-2","syncWho":"todo"}})", false, none },
        { R"({"messageType":"other","data":{"deviceId":"dev-2","syncWho":"todo"}})", true, none },
    };
    // One helper serves all rows, so each row sets the sign-in state afresh and clears the pulls
    // of the row before.
    SocketIOHelper helper;
    for (const Row &row : rows) {
        signIn(row.signedIn ? 12 : -1, row.signedIn ? QStringLiteral("tok") : QString());
        pulls.clear();
        helper.handleMessage(json(row.message));
        // The condition never holds, so the call just gives queued events a turn before pulls is
        // examined.
        processEventsUntil([] { return false; }, 0);
        if (row.expect == none) {
            EXPECT_TRUE(pulls.isEmpty()) << row.message;
        } else {
            // ASSERT, because the next lines read element 0.
            ASSERT_EQ(pulls.size(), 1) << row.message;
            EXPECT_EQ(pulls.at(0).resetCategoryMemberCursorOnce, row.expect == memberReset) << row.message;
            EXPECT_FALSE(pulls.at(0).force);
        }
    }
    // The last row left pulls empty, so a request found here could only come from this message.
    helper.handleMessage(QJsonValue(QStringLiteral("not an object")));
    EXPECT_TRUE(pulls.isEmpty());
}

// Notifications show their title and body or the defaults; a click opens the named task, and
// does nothing without one.
TEST_F(SocketIOHelperTest, Notifications)
{
    SocketIOHelper helper;
    auto &current = globalProviderContainer().read(currentTodoIndexIdProvider);
    // Starts from 3, so that both outcomes can be told apart: a click without a task leaves it at
    // 3, one with a task sets it to 1.
    globalProviderContainer().read(currentDetailTypeProvider).set(3);

    helper.handleMessage(json(R"({"messageType":"notification"})"));
    ASSERT_EQ(notifications->shown.size(), 1);
    EXPECT_EQ(notifications->shown.at(0).at(1), QStringLiteral("新通知"));
    EXPECT_EQ(notifications->shown.at(0).at(2), QStringLiteral("无内容"));
    notifications->click(0);
    EXPECT_EQ(current.value(), QString());
    EXPECT_EQ(globalProviderContainer().read(currentDetailTypeProvider).value(), 3);

    helper.handleMessage(
        json(R"({"messageType":"notification","title":"提醒","content":"开会","data":{"todoIndexId":"t-9"}})"));
    ASSERT_EQ(notifications->shown.size(), 2);
    EXPECT_EQ(notifications->shown.at(1).at(1), QStringLiteral("提醒"));
    EXPECT_EQ(notifications->shown.at(1).at(2), QStringLiteral("开会"));
    notifications->click(1);
    EXPECT_EQ(current.value(), QStringLiteral("t-9"));
    EXPECT_EQ(globalProviderContainer().read(currentDetailTypeProvider).value(), 1);
}

// A server that cannot be reached at start: the socket's own attempts (5 s apart) run out, then
// the 30 s timer keeps trying; a tick while an attempt is under way makes no second connection.
// Signed out, nothing connects.
TEST_F(SocketIOHelperTest, UnreachableServerIsTriedAgainForever)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read before close(), since a closed server reports port 0.
    const quint16 port = probe.serverPort();
    probe.close(); // a port nobody listens on: every attempt is refused at once
    ApiConfig::setCurrent(testConfig(QStringLiteral("http://127.0.0.1:%1").arg(port)));

    ScopedFakeClock clock(1700000000000);
    SocketIOHelper helper;
    // Three retries follow the first attempt, so this round opens four transports in all.
    helper.socketOptions().reconnectionAttempts = 3;
    helper.init();
    SocketIOClient *socket = helper.socket();
    ASSERT_NE(socket, nullptr);
    // Waits for the count as well as the closed state: the socket is also closed between attempts,
    // so the state alone would be true too early.
    const auto settled = [&](int opened) {
        return processEventsUntil(
            [&] { return socket->transportsOpened() == opened && socket->state() == SocketIOClient::State::Closed; });
    };
    ASSERT_TRUE(settled(1));
    EXPECT_TRUE(helper.isReconnectTimerActive());
    // Transports 2 to 4 are the three retries. Each needs 5 s on the clock and then the event
    // loop, for the refusal to arrive.
    for (int attempt = 2; attempt <= 4; ++attempt) {
        clock->advance(5000);
        ASSERT_TRUE(settled(attempt)) << attempt;
    }
    EXPECT_FALSE(socket->isActive()) << "the socket's own attempts are spent";
    EXPECT_TRUE(helper.isReconnectTimerActive());

    // The timer is due 30 s after the first failure: 15 s have passed.
    clock->advance(15000);
    // Transport 5 comes from the helper's timer, as the socket has given up by itself.
    ASSERT_TRUE(settled(5));
    EXPECT_TRUE(socket->isActive()) << "a fresh round of the socket's own attempts";
    helper.connect(); // while the socket waits to reconnect
    // A planned retry counts as active, so connect() leaves the count at 5.
    EXPECT_EQ(socket->transportsOpened(), 5);
    clock->advance(5000);
    // No events have run since the clock moved, so the refusal has not arrived and the sixth
    // attempt is still open.
    EXPECT_EQ(socket->state(), SocketIOClient::State::Opening);
    helper.connect(); // while an attempt is under way
    EXPECT_EQ(socket->transportsOpened(), 6);
    ASSERT_TRUE(settled(6));

    helper.disconnect();
    EXPECT_FALSE(helper.isReconnectTimerActive());
    EXPECT_FALSE(socket->isActive());
    const int opened = socket->transportsOpened();
    // Spans four periods of the 30 s timer and many 5 s delays, so a timer left running would open
    // a transport.
    clock->advance(120000);
    EXPECT_EQ(socket->transportsOpened(), opened);

    signIn(-1, QString());
    helper.connect();
    EXPECT_EQ(socket->transportsOpened(), opened);
}

// Against a bare server: the open packet's intervals set the heartbeat watchdog, the CONNECT
// carries the auth payload, pings are answered, and a server whose pings stop for its interval
// plus its time-out is dropped as "ping timeout" and tried again by the socket itself.
TEST(SocketIOClientTest, HeartbeatWatchdog)
{
    QWebSocketServer server(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QStringList received;
    // Points to the latest accepted socket and is set again on reconnecting; a QPointer turns null
    // if its socket is deleted.
    QPointer<QWebSocket> peer;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        // Accepted sockets belong to the caller: the server takes them, so each reconnect's
        // socket is freed with it.
        peer->setParent(&server);
        QObject::connect(peer, &QWebSocket::textMessageReceived, [&](const QString &frame) {
            received << frame;
            // "40" is an Engine.IO message (4) holding a Socket.IO CONNECT (0). The answer with a
            // sid completes the connection.
            if (frame.startsWith(QStringLiteral("40"))) {
                peer->sendTextMessage(QStringLiteral("40{\"sid\":\"n1\"}"));
            }
        });
        // The open packet has to come first. Its 1000 ms interval and 500 ms time-out allow 1500
        // ms of silence.
        peer->sendTextMessage(QStringLiteral("0{\"sid\":\"e1\",\"upgrades\":[],\"pingInterval\":1000,"
                                             "\"pingTimeout\":500,\"maxPayload\":1000000}"));
    });

    ScopedFakeClock clock(1700000000000);
    SocketIOClient client({ .url = SocketIOClient::endpointFor(
                                QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()))) },
        [] { return QJsonObject { { "userId", "12" }, { "token", "tok" } }; });
    QSignalSpy disconnects(&client, &SocketIOClient::disconnected);
    client.open();
    ASSERT_TRUE(processEventsUntil([&] { return client.isConnected(); }));
    // The token comes first although the callback lists userId first, because QJsonObject sorts
    // its keys.
    EXPECT_EQ(received.value(0), QStringLiteral("40{\"token\":\"tok\",\"userId\":\"12\"}"));

    // "2" is the server's ping and "3" the client's answer. The fake clock stands still meanwhile,
    // so the silence is counted from this moment.
    peer->sendTextMessage(QStringLiteral("2"));
    ASSERT_TRUE(processEventsUntil([&] { return received.contains(QStringLiteral("3")); }));
    clock->advance(1499);
    EXPECT_TRUE(client.isConnected());
    // Completes the 1500 ms: at 1499 the connection still held.
    clock->advance(1);
    EXPECT_FALSE(client.isConnected());
    ASSERT_EQ(disconnects.size(), 1);
    EXPECT_EQ(disconnects.at(0).at(0).toString(), QStringLiteral("ping timeout"));
    // Dropped but still active: the socket has a retry of its own planned.
    EXPECT_TRUE(client.isActive());
    clock->advance(5000);
    // The second connection runs through the newConnection handler again, with a new peer and a
    // new open packet.
    ASSERT_TRUE(processEventsUntil([&] { return client.isConnected(); }));
    EXPECT_EQ(client.transportsOpened(), 2);
}
