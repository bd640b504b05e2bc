/*
 * Implements the scripted client and the fixture shared by the network tests. Replies wait in a
 * queue and each exchange takes the oldest. The fixture points process-wide settings, token,
 * configuration, network checker and toasts at per-test values, and teardown detaches what refers
 * to the fixture.
 */
#include "NetTestSupport.h"

#include <QJsonDocument>

namespace tarnwick::test {

void ScriptedDio::replyEnvelope(int code, const QString &msg, const QJsonValue &data)
{
    QJsonObject envelope { { QStringLiteral("code"), code }, { QStringLiteral("msg"), msg } };
    // An undefined value leaves the "data" key out, while a null value is written as "data":null.
    if (!data.isUndefined()) {
        envelope.insert(QStringLiteral("data"), data);
    }
    reply(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

QStringList ScriptedDio::paths() const
{
    QStringList out;
    for (const Exchange &e : asked) {
        out.append(e.path);
    }
    return out;
}

QCoro::Task<DioManager::RawReply> ScriptedDio::exchange(Exchange exchange)
{
    // Recorded before the queue is checked, so a request without a scripted reply still shows up
    // in asked and paths().
    asked.append(exchange);
    if (replies.empty()) {
        co_return RawReply { RawReply::Kind::Failure, 0, QStringLiteral("no scripted reply"), {} };
    }
    RawReply next = replies.front();
    replies.pop_front();
    co_return next;
}

void NetTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    SpUtil::resetForTests();
    ASSERT_NE(QCoro::waitFor(SpUtil::initAt(dir.path() + QStringLiteral("/settings.json"))), nullptr);
    providers.emplace();
    useTokenFileIn(dir.path());
    ApiConfig::setCurrent(testConfig());
    NetworkChecker::setInstance(&network);
    ToastUtil::setSink([this](ToastType type, const QString &text) { toasts.append({ type, text }); });
}

void NetTest::TearDown()
{
    // The sink captures this fixture and the checker is its member, so both must be detached
    // before it is destroyed.
    ToastUtil::setSink({});
    NetworkChecker::setInstance(nullptr);
    DioManager::setInstance(nullptr);
    TokenStore::resetForTests();
    providers.reset();
    // Flushed while the temporary directory still exists; it is removed along with the fixture.
    SpUtil::flush();
    SpUtil::resetForTests();
}

ApiConfig NetTest::testConfig(const QString &base)
{
    ApiConfig config;
    config.baseUrl = QUrl(base);
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    return config;
}

void NetTest::signIn(qint64 userId, const QString &token)
{
    drive(SpUtil::putInt(QStringLiteral("userId"), userId));
    drive(TokenStore::setToken(token));
}

void NetTest::setDevice(const QString &deviceId)
{
    drive(SpUtil::putString(QStringLiteral("device_id"), deviceId));
}

} // namespace tarnwick::test
