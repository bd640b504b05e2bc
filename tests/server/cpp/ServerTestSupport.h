#pragma once

#include "core/net/NetTestSupport.h"

#include <QNetworkAccessManager>

#include <functional>

namespace tarnwick {
class FakeClock;
}

namespace tarnwick::test {

// Tests against the local test server: the client points at it, every test has its own device id
// (the server keeps faults and counters per device) and a signed-in user with a known token.
class ServerTest : public NetTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The server's address ("http://127.0.0.1:PORT").
    static QString serverBase();
    // Calls a control endpoint ("/__test/...") with `args` and yields its JSON reply.
    QJsonObject control(const QString &path, QJsonObject args = {});
    // Fails the next `count` requests of this device to `path` in `mode` ("status", "drop",
    // "hold", "delay", "raw", "envelope") with `extra` settings.
    void fault(const QString &path, const QString &mode, int count, QJsonObject extra = {});
    // Waits until the server saw at least `atLeast` requests of this device to `path`.
    int arrivals(const QString &path, int atLeast = 0);
    int held(const QString &path, int atLeast = 0);
    void release(const QString &path, int count = 1);
    // The record of `type` whose `idKey` is `id` as the server holds it for `userId` (in the
    // download's row format, a tombstone included); empty when it holds none.
    QJsonObject serverRecord(qint64 userId, const QString &type, const QString &idKey, const QString &id);
    // Signs in as `userId` with a fresh token the server knows.
    void signInOnServer(qint64 userId);
    // A user id no other test process uses.
    static qint64 uniqueUserId();

    // A request of the client is out or waiting for a connection. Its connect and receive
    // time-outs run on the test's clock meanwhile, so the clock must not move on.
    static bool requestOut();
    // Waits until `done` holds, letting replies arrive; whenever no request is out, moves `clock`
    // on by `stepMs` (at most `steps` times) so that what waits on the clock between requests
    // (a poll interval, a back-off) comes due. However slowly a loaded machine delivers a reply,
    // the clock stands still until it is there: no time-out comes due for it. Gives up once the
    // steps are spent with nothing out, or after a minute of real time (a hang).
    static bool untilOnClock(
        FakeClock &clock, qint64 stepMs, const std::function<bool()> &done, int steps = 200);
    // Real time granted to a wait for the server's replies: long enough for a loaded machine,
    // short enough that a hang fails the test.
    static constexpr int kReplyWaitMs = 60000;

    QString deviceId;
    QString token;
    QNetworkAccessManager controlNetwork;
};

} // namespace tarnwick::test
