#pragma once

#include "SyncStoreTestSupport.h"

#include "common/TestEnvironment.h"
#include "core/base/FunctionProxy.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/net/NetworkChecker.h"
#include "core/net/TokenStore.h"
#include "core/sync/SyncV2All.h"

#include <QCoreApplication>

namespace tarnwick::test {

// A network that is there unless a test says otherwise.
class SwitchableNetwork : public NetworkChecker
{
public:
    bool connected = true;
    QCoro::Task<Answer> check() override
    {
        co_return Answer { connected, QStringLiteral("test"), QString() };
    }
};

// SyncStoreTest plus private settings and token, a fresh provider container, a switchable
// network and a scheduler with nothing waiting; signed in as user 7 on device "D".
class SyncSessionTest : public SyncStoreTest
{
protected:
    void SetUp() override
    {
        SyncStoreTest::SetUp();
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(m_dir.filePath(QStringLiteral("settings.json")))), nullptr);
        useTokenFileIn(m_dir.path());
        providers.emplace();
        NetworkChecker::setInstance(&network);
        FunctionProxy::cancelAll();
        SyncV2All::resetSchedulerForTests();
        drive(SpUtil::putString(QStringLiteral("device_id"), QStringLiteral("D")));
        signIn(7);
    }
    void TearDown() override
    {
        FunctionProxy::cancelAll();
        SyncV2All::resetSchedulerForTests();
        NetworkChecker::setInstance(nullptr);
        providers.reset();
        TokenStore::resetForTests();
        SpUtil::flush();
        SpUtil::resetForTests();
        SyncStoreTest::TearDown();
    }

    static void signIn(qint64 userId)
    {
        drive(SpUtil::putInt(QStringLiteral("userId"), userId));
        drive(TokenStore::setToken(userId > 0 ? QStringLiteral("tok") : QString()));
    }
    // Moves fake time on in steps of 50 ms, letting queued events run between them.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 50) {
            clock->advance(std::min<qint64>(50, ms - done));
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    qint64 elapsed() const { return clock.clock.nowMs() - 1'700'000'000'000; }

    SwitchableNetwork network;
    std::optional<ScopedProviderContainer> providers;
};

} // namespace tarnwick::test
