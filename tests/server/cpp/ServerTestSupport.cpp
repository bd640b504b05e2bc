/*
 * Ties the server tests to a local test server: SetUp finds its port, points ApiConfig at it and
 * picks a new device id, and the helpers then tell the server how to misbehave or ask what it saw.
 * These control calls go through their own network manager, not DioManager, so they take no slot
 * in its pool and still work while its requests are held. The base SetUp runs first and the base
 * TearDown last.
 */
#include "ServerTestSupport.h"

#include "common/TestEnvironment.h"
#include "core/base/FakeClock.h"

#include <QCoro/QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUuid>

namespace tarnwick::test {

namespace {
// URL and body are taken by value because the coroutine outlives the caller's temporaries; the
// network manager must live until it ends. An answer that is not a JSON object, or no answer,
// gives an empty object, so a count read from it is 0.
QCoro::Task<QJsonObject> post(QNetworkAccessManager *network, QUrl url, QByteArray body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = network->post(request, body);
    co_await qCoro(reply).waitForFinished();
    const QByteArray answer = reply->readAll();
    // The coroutine can be resumed from the reply's own finished signal, where deleting the reply
    // directly would destroy the sender in mid-signal.
    reply->deleteLater();
    co_return QJsonDocument::fromJson(answer).object();
}
} // namespace

QString ServerTest::serverBase()
{
    const QString state = qEnvironmentVariable("TARNWICK_TEST_SERVER_STATE");
    QFile file(state + QStringLiteral("/port"));
    // Without the check for an empty variable the path would be "/port" at the file system's root.
    // The trim drops a line break after the number, which would otherwise end up in the URL.
    if (state.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(file.readAll().trimmed());
}

void ServerTest::SetUp()
{
    NetTest::SetUp();
    const QString base = serverBase();
    // A fatal failure in SetUp makes GoogleTest skip the test body; TearDown still runs.
    ASSERT_FALSE(base.isEmpty()) << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    ApiConfig config = testConfig(base);
    config.storageBucket = QStringLiteral("test-bucket");
    config.storageEndpoint = QUrl(base + QStringLiteral("/cos/test-bucket"));
    config.storagePublicUrl = QUrl(base + QStringLiteral("/cos/test-bucket"));
    ApiConfig::setCurrent(config);
    deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    setDevice(deviceId);
    // DioManager is a singleton, so options set by one test would otherwise carry over to the
    // next.
    DioManager::instance().setOptions({});
}

void ServerTest::TearDown()
{
    DioManager::instance().setOptions({});
    NetTest::TearDown();
}

QJsonObject ServerTest::control(const QString &path, QJsonObject args)
{
    if (!args.contains(QStringLiteral("deviceId"))) {
        args.insert(QStringLiteral("deviceId"), deviceId);
    }
    return drive(
        post(&controlNetwork, QUrl(serverBase() + path), QJsonDocument(args).toJson(QJsonDocument::Compact)));
}

// The path, mode and count arguments replace keys of the same name in extra.
void ServerTest::fault(const QString &path, const QString &mode, int count, QJsonObject extra)
{
    extra.insert(QStringLiteral("path"), path);
    extra.insert(QStringLiteral("mode"), mode);
    extra.insert(QStringLiteral("count"), count);
    control(QStringLiteral("/__test/fault"), extra);
}

int ServerTest::arrivals(const QString &path, int atLeast)
{
    return control(QStringLiteral("/__test/arrivals"), { { "path", path }, { "atLeast", atLeast } })
        .value(QStringLiteral("count"))
        .toInt();
}

int ServerTest::held(const QString &path, int atLeast)
{
    return control(QStringLiteral("/__test/held"), { { "path", path }, { "atLeast", atLeast } })
        .value(QStringLiteral("count"))
        .toInt();
}

void ServerTest::release(const QString &path, int count)
{
    control(QStringLiteral("/__test/release"), { { "path", path }, { "count", count } });
}

// Ids are compared as strings, so a row whose id is a JSON number does not match a non-empty id.
// An unknown type or id gives an empty object.
QJsonObject ServerTest::serverRecord(
    qint64 userId, const QString &type, const QString &idKey, const QString &id)
{
    const QJsonArray rows
        = control(QStringLiteral("/__test/sync/records"), { { "userId", userId } }).value(type).toArray();
    for (const QJsonValue &row : rows) {
        if (row.toObject().value(idKey).toString() == id) {
            return row.toObject();
        }
    }
    return {};
}

qint64 ServerTest::uniqueUserId()
{
    return QRandomGenerator::global()->bounded(qint64(1000000), qint64(2000000000));
}

// A call queued for a pool slot counts as well, although nothing of it has been sent yet.
bool ServerTest::requestOut()
{
    const ConnectionPool &pool = DioManager::instance().pool();
    return pool.inFlight() > 0 || pool.waiting() > 0;
}

// Alternates up to 50 ms of real event processing with one step of fake time. The fake clock
// stands still while a request is out, or its time-outs could expire before the real server
// answers. With stepMs 1000 and steps 3 it moves at most 3000 ms, and the fourth idle pass ends
// the loop; the real deadline limits the rest.
bool ServerTest::untilOnClock(FakeClock &clock, qint64 stepMs, const std::function<bool()> &done, int steps)
{
    const QDeadlineTimer deadline(kReplyWaitMs);
    while (!deadline.hasExpired()) {
        if (processEventsUntil(done, 50)) {
            return true;
        }
        if (!requestOut()) {
            if (steps-- <= 0) {
                break;
            }
            clock.advance(stepMs);
        }
    }
    return done();
}

void ServerTest::signInOnServer(qint64 userId)
{
    token = QStringLiteral("token-") + QUuid::createUuid().toString(QUuid::Id128);
    // The server must know the token before the client starts to use it. Calling this again for
    // the same user issues a new token.
    control(QStringLiteral("/__test/user"), { { "userId", userId }, { "token", token } });
    signIn(userId, token);
}

} // namespace tarnwick::test
