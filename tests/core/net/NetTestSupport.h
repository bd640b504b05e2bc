#pragma once

#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/net/ApiConfig.h"
#include "core/net/DioManager.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/NetworkChecker.h"
#include "core/net/TokenStore.h"
#include "core/sync/SyncV2All.h"
#include "core/toolkit/ToastUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace tarnwick::test {

// A network checker that answers what the test says.
class FakeNetworkChecker : public NetworkChecker
{
public:
    bool connected = true;
    QCoro::Task<Answer> check() override
    {
        co_return Answer { connected, QStringLiteral("fake"), QString() };
    }
};

// A client that answers from a script instead of the network, recording what was asked.
class ScriptedDio : public DioManager
{
public:
    std::deque<RawReply> replies;
    QList<Exchange> asked;

    void reply(QByteArray body)
    {
        replies.push_back(RawReply { RawReply::Kind::Ok, 200, {}, std::move(body) });
    }
    void replyEnvelope(
        int code, const QString &msg, const QJsonValue &data = QJsonValue(QJsonValue::Undefined));
    void replyRaw(RawReply raw) { replies.push_back(std::move(raw)); }
    QStringList paths() const;

protected:
    QCoro::Task<RawReply> exchange(Exchange exchange) override;
};

// Settings in a private file, a fresh provider container, the token in a private 0600 file, a
// configured test server address and the toasts recorded.
class NetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static ApiConfig testConfig(const QString &base = QStringLiteral("http://127.0.0.1:9"));
    // Signs in as `userId` with `token` (both empty/-1 signs out).
    void signIn(qint64 userId, const QString &token = QStringLiteral("tok"));
    void setDevice(const QString &deviceId);

    QTemporaryDir dir;
    std::optional<ScopedProviderContainer> providers;
    FakeNetworkChecker network;
    QList<std::pair<ToastType, QString>> toasts;
};

} // namespace tarnwick::test
