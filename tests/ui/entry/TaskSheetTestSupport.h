#pragma once

#include "../toolkit/ToolkitTestSupport.h"

#include "../../core/tasks/TaskTestSupport.h"

namespace tarnwick::test {

// A shown window over a database of its own (signed out), with upload intents recorded.
class EntryDbFixture : public ToolkitFixture
{
protected:
    void SetUp() override
    {
        ToolkitFixture::SetUp();
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        SyncV2IntentEnqueueService::setInstance(&intents);
        SyncV2All::setPushRequestObserver([] {});
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), -1));
    }
    void TearDown() override
    {
        ToolkitFixture::TearDown();
        SyncV2All::setPushRequestObserver({});
        SyncV2IntentEnqueueService::setInstance(nullptr);
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
    }
    // Lets the database thread answer until `done` holds (at most ten seconds); whether it holds.
    static bool waitUntil(const std::function<bool()> &done)
    {
        const bool held = QTest::qWaitFor(done, 10000);
        settle();
        return held;
    }

    RecordingIntents intents;
};

} // namespace tarnwick::test
