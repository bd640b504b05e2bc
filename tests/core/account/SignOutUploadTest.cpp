#include "core/account/SignOutUpload.h"
#include "common/Drive.h"
#include "common/TestEnvironment.h"
#include "core/account/UserInfo.h"
#include "core/base/FakeClock.h"
#include "core/base/FunctionProxy.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/TokenStore.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/TaskQueueUtils.h"

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// A wait that lasts until the test lets it go (checked every 5 ms of real time), so a run the
// test keeps hanging still ends before the test does.
QCoro::Task<void> untilReleased(std::shared_ptr<bool> released)
{
    while (!*released) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
}

// A signed-in user with their own settings and database; the upload run is the test's.
class SignOutUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(dir.filePath(QStringLiteral("settings.json")))), nullptr);
        TokenStore::resetForTests();
        drive(TokenStore::init(std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("a.json"))),
            std::make_unique<FileSecretBackend>(dir.filePath(QStringLiteral("secrets.json")))));
        DBHelper::resetForTests();
        DBHelper::setPathForTests(dir.filePath(QStringLiteral("tarnwick.db")));
        providers.emplace();
        SyncV2All::resetSchedulerForTests();
        UserInfo info;
        info.userId = kUser;
        info.token = QStringLiteral("tok");
        drive(globalProviderContainer().read(userInfoProvider).saveUserInfo(info));
        // A sync the sign-in (or an earlier test) asked for must not run the test's upload job
        // later, as it does on a loaded machine where its debounce ends inside the test.
        FunctionProxy::cancelAll();
        SyncV2All::resetSchedulerForTests();
    }
    void TearDown() override
    {
        FunctionProxy::cancelAll();
        SyncUploadUi::setAsker({});
        SyncV2All::resetSchedulerForTests();
        providers.reset();
        DBHelper::resetForTests();
        DBHelper::setPathForTests({});
        TokenStore::resetForTests();
        SpUtil::flush();
        SpUtil::resetForTests();
    }
    static void exec(const QString &sql, const QList<FieldValue> &args = {})
    {
        drive(drive(DBHelper::getDB())->execute(sql, args));
    }
    // An edited task with its pending upload.
    static void putPendingTask()
    {
        exec(QStringLiteral("INSERT INTO Todo (todoIndexId, userId, syncState) VALUES ('t1', ?, 1)"),
            { kUser });
        exec(QStringLiteral(
                 "INSERT INTO SyncV2PendingMutation (mutationId, userId, entityType, entityId, state) "
                 "VALUES ('m1', ?, 'todo', 't1', 'pending')"),
            { kUser });
    }
    static constexpr qint64 kUser = 41;
    QTemporaryDir dir;
    std::optional<ScopedProviderContainer> providers;
    ScopedFakeClock clock { QDateTime(QDate(2025, 3, 7), QTime(10, 0)) };
};

QCoro::Task<void> uploadDone()
{
    co_return;
}
} // namespace

// Nothing unsent: no upload runs and the sign-out goes on at once; with changes, one run goes
// and the step ends when it does.
TEST_F(SignOutUploadTest, UploadsOnlyWhenSomethingIsUnsent)
{
    int runs = 0;
    SyncV2All::setPushJob([&runs] {
        ++runs;
        return uploadDone();
    });
    EXPECT_EQ(drive(SignOutUpload::run(kUser)), SignOutUploadOutcome::nothingPending);
    EXPECT_EQ(runs, 0);

    putPendingTask();
    EXPECT_EQ(drive(SignOutUpload::run(kUser)), SignOutUploadOutcome::finished);
    EXPECT_EQ(runs, 1);
}

// A run that does not end gives up after 10 s on the clock, not before.
TEST_F(SignOutUploadTest, AHangingUploadIsGivenUpAfterTenSeconds)
{
    putPendingTask();
    auto released = std::make_shared<bool>(false);
    SyncV2All::setPushJob([released]() -> QCoro::Task<void> { return untilReleased(released); });
    QCoro::Task<SignOutUploadOutcome> step = SignOutUpload::run(kUser);
    ASSERT_TRUE(processEventsUntil([] { return SyncV2All::syncQueue().isRunning(); }, 2000));
    clock->advance(SignOutUpload::kTimeoutMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(step.isReady());
    clock->advance(1);
    EXPECT_EQ(drive(std::move(step)), SignOutUploadOutcome::timedOut);
    // The run ends at last, so nothing of it is left over after the test.
    *released = true;
    EXPECT_TRUE(processEventsUntil([] { return !SyncV2All::syncQueue().isRunning(); }, 2000));
}

// A run that asks the user something (a conflict, a refused change) is not waited for: the step
// ends as the question opens, and at once when one is already open.
TEST_F(SignOutUploadTest, NeverWaitsBehindAQuestionOfTheUpload)
{
    putPendingTask();
    auto released = std::make_shared<bool>(false);
    SyncUploadUi::setAsker([released](SyncDialogRequest) -> QCoro::Task<std::optional<SyncDialogAnswer>> {
        return [](std::shared_ptr<bool> flag) -> QCoro::Task<std::optional<SyncDialogAnswer>> {
            co_await untilReleased(flag);
            co_return std::nullopt;
        }(released);
    });
    SyncV2All::setPushJob([]() -> QCoro::Task<void> {
        return []() -> QCoro::Task<void> {
            SyncDialogRequest question;
            question.title = QStringLiteral("冲突");
            co_await SyncUploadUi::ask(question);
        }();
    });
    EXPECT_EQ(drive(SignOutUpload::run(kUser)), SignOutUploadOutcome::waitingForUser);
    EXPECT_TRUE(SyncUploadUi::isWaitingForUser());
    EXPECT_EQ(drive(SignOutUpload::run(kUser)), SignOutUploadOutcome::waitingForUser);
    // The question is closed at last, so the run ends within the test.
    *released = true;
    EXPECT_TRUE(processEventsUntil([] { return !SyncV2All::syncQueue().isRunning(); }, 2000));
}
