#include "SyncSessionSupport.h"

#include "core/base/ClockTimer.h"
#include "core/db/DbError.h"
#include "core/net/ApiConfig.h"
#include "core/net/ServerConnectionNotifier.h"
#include "core/net/SocketIOHelper.h"
#include "core/sync/SyncAll.h"
#include "core/sync/SyncProvider.h"
#include "core/sync/SyncRunCapture.h"
#include "core/sync/SyncState.h"
#include "core/sync/TaskQueueUtils.h"

#include <QFile>
#include <QSignalSpy>

#include <stdexcept>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// What the scheduled runs did, with the fake time since the test began.
struct RunRecord
{
    QStringList events;
    // How long each run takes, in fake milliseconds.
    qint64 pushMs = 0;
    qint64 pullMs = 0;
    bool failForcedPull = false;
    qint64 base = 0;
};

RunRecord &runRecord()
{
    static RunRecord record;
    return record;
}

QString stamped(const QString &what)
{
    return what + QLatin1Char('@') + QString::number(Clock::instance().nowMs() - runRecord().base);
}

QCoro::Task<void> recordedPush()
{
    runRecord().events.append(stamped(QStringLiteral("push")));
    if (runRecord().pushMs > 0) {
        co_await ClockDelay { runRecord().pushMs };
        runRecord().events.append(stamped(QStringLiteral("push end")));
    }
}

QCoro::Task<void> recordedPull(bool force)
{
    const QString name = force ? QStringLiteral("forced pull") : QStringLiteral("pull");
    runRecord().events.append(stamped(name));
    if (force && runRecord().failForcedPull) {
        throw std::runtime_error("refused");
    }
    if (runRecord().pullMs > 0) {
        co_await ClockDelay { runRecord().pullMs };
        runRecord().events.append(stamped(name + QStringLiteral(" end")));
    }
}

// The scheduler with recording runs installed.
class SyncSchedulingTest : public SyncSessionTest
{
protected:
    void SetUp() override
    {
        SyncSessionTest::SetUp();
        runRecord() = RunRecord {};
        runRecord().base = clock.clock.nowMs();
        SyncV2All::setPushJob(&recordedPush);
        SyncV2All::setPullJob(&recordedPull);
    }
    static QStringList events() { return runRecord().events; }
};
} // namespace

// A burst of upload requests gives one run, 1000 ms after the last request.
TEST_F(SyncSchedulingTest, BurstOfUploadRequestsGivesOneRun)
{
    for (int i = 0; i < 10; ++i) {
        SyncV2All::startPushTask();
        advance(100);
    }
    // The last request came at 900 ms; it is 1000 ms now.
    advance(899);
    EXPECT_TRUE(events().isEmpty());
    advance(1);
    EXPECT_EQ(events(), QStringList { QStringLiteral("push@1900") });
    advance(5000);
    EXPECT_EQ(events().size(), 1);
}

// An upload asked for during a run starts when that run ends, whatever kind of run it was.
TEST_F(SyncSchedulingTest, UploadAskedDuringARunFollowsIt)
{
    runRecord().pullMs = 3000;
    runRecord().pushMs = 3000;
    drive(SyncV2All::startPullTask());
    advance(1500);
    SyncV2All::startPushTask();
    advance(1000);
    EXPECT_TRUE(SyncV2All::pushRequestedWhileBusy());
    advance(1500);
    // The download ran from 1000 to 4000; the upload follows at once and runs to 7000.
    EXPECT_EQ(events(),
        (QStringList {
            QStringLiteral("pull@1000"), QStringLiteral("pull end@4000"), QStringLiteral("push@4000") }));
    EXPECT_FALSE(SyncV2All::pushRequestedWhileBusy());
    SyncV2All::startPushTask();
    advance(6000);
    // During an upload: the next upload follows it directly, without waiting for a download.
    EXPECT_EQ(events().mid(3),
        (QStringList { QStringLiteral("push end@7000"), QStringLiteral("push@7000"),
            QStringLiteral("push end@10000") }));
}

// A forced and a plain download asked for in the same second both run, one after the other.
TEST_F(SyncSchedulingTest, ForcedAndPlainDownloadsBothRun)
{
    runRecord().pullMs = 500;
    drive(SyncV2All::startPullTask({ .force = true }));
    advance(200);
    drive(SyncV2All::startPullTask());
    advance(3000);
    EXPECT_EQ(events(),
        (QStringList { QStringLiteral("forced pull@1000"), QStringLiteral("forced pull end@1500"),
            QStringLiteral("pull@1500"), QStringLiteral("pull end@2000") }));
}

// A failing run ends only itself: the run waiting behind it starts at once.
TEST_F(SyncSchedulingTest, FailingRunLetsTheNextStart)
{
    runRecord().failForcedPull = true;
    QString failure;
    SyncV2All::syncQueue().addTask(
        [] { return recordedPull(true); }, [&failure](const QString &f) { failure = f; });
    SyncV2All::syncQueue().addTask([] { return recordedPull(false); });
    QCoreApplication::processEvents();
    EXPECT_EQ(failure, QStringLiteral("refused"));
    EXPECT_EQ(events(), (QStringList { QStringLiteral("forced pull@0"), QStringLiteral("pull@0") }));
    EXPECT_FALSE(SyncV2All::syncQueue().isRunning());
}

// Signed out, requests do nothing: no run, nothing remembered, no member cursor reset.
TEST_F(SyncSchedulingTest, SignedOutRequestsDoNothing)
{
    signIn(-1);
    SyncV2All::startPushTask();
    drive(SyncV2All::startPullTask({ .force = true, .resetCategoryMemberCursorOnce = true }));
    advance(3000);
    EXPECT_TRUE(events().isEmpty());
    EXPECT_FALSE(SyncV2All::pushRequestedWhileBusy());
    EXPECT_FALSE(SyncV2All::takePendingMemberCursorReset());
}

// Offline: a member cursor reset is remembered for the next download, and an upload is kept and
// runs after the first download that finds the network.
TEST_F(SyncSchedulingTest, OfflineRequestsAreKept)
{
    network.connected = false;
    SyncV2All::startPushTask();
    drive(SyncV2All::startPullTask({ .resetCategoryMemberCursorOnce = true }));
    advance(3000);
    EXPECT_TRUE(events().isEmpty());
    EXPECT_TRUE(SyncV2All::pushRequestedWhileBusy());

    network.connected = true;
    drive(SyncV2All::startPullTask());
    advance(2000);
    EXPECT_EQ(events(), (QStringList { QStringLiteral("pull@4000"), QStringLiteral("push@4000") }));
    EXPECT_TRUE(SyncV2All::takePendingMemberCursorReset());
    EXPECT_FALSE(SyncV2All::takePendingMemberCursorReset());
}

// An upload kept while offline also runs at the end of the next run once the network is back.
TEST_F(SyncSchedulingTest, KeptUploadRunsAfterTheNextRun)
{
    runRecord().pullMs = 1000;
    drive(SyncV2All::startPullTask());
    advance(1200);
    network.connected = false;
    SyncV2All::startPushTask();
    network.connected = true;
    advance(2000);
    EXPECT_EQ(events(),
        (QStringList {
            QStringLiteral("pull@1000"), QStringLiteral("pull end@2000"), QStringLiteral("push@2000") }));
}

// Full sync gives a download followed by an upload, never the reverse.
TEST_F(SyncSchedulingTest, FullSyncDownloadsBeforeUploading)
{
    for (qint64 pullMs : { 0, 700 }) {
        runRecord() = RunRecord {};
        runRecord().pullMs = pullMs;
        runRecord().base = clock.clock.nowMs();
        drive(SyncAll::doAllWork());
        advance(3000);
        ASSERT_GE(events().size(), 2) << pullMs;
        EXPECT_TRUE(events().first().startsWith(QStringLiteral("pull@1000"))) << pullMs;
        EXPECT_TRUE(events().last().startsWith(QStringLiteral("push@"))) << pullMs;
    }
}

// A run shows in the count until 1500 ms after it ended; when the last is out, the user-started
// flag clears with it.
TEST_F(SyncSchedulingTest, RunCountOutlastsTheRunBy1500Ms)
{
    auto &count = globalProviderContainer().read(syncProvider);
    auto &userSync = globalProviderContainer().read(userSyncProvider);
    userSync.set(true);
    SyncProvider::startSyncState();
    SyncProvider::endSyncState();
    advance(1000);
    SyncProvider::startSyncState();
    EXPECT_EQ(count.value(), 2);
    advance(499);
    EXPECT_EQ(count.value(), 2);
    advance(1);
    EXPECT_EQ(count.value(), 1);
    EXPECT_TRUE(userSync.value());
    SyncProvider::endSyncState();
    advance(1499);
    EXPECT_EQ(count.value(), 1);
    EXPECT_TRUE(userSync.value());
    advance(1);
    EXPECT_EQ(count.value(), 0);
    EXPECT_FALSE(userSync.value());
}

// The unsent-changes indicator asks once a second while watched and changes only when the
// answer does; signed out it stays false; unwatched it stops asking.
TEST_F(SyncSchedulingTest, UnsentChangesIndicatorChangesOnlyOnChange)
{
    auto &indicator = globalProviderContainer().read(hasUnsyncedChangesProvider);
    int queries = 0;
    SqlConnection::setStatementHook([&queries](const QString &sql) {
        queries += sql.startsWith(QLatin1String("SELECT EXISTS")) ? 1 : 0;
    });
    // Waits for the questions already out: the database answers in order.
    const auto settle = [this] {
        drive(db()->rawQuery(QStringLiteral("SELECT 1")));
        QCoreApplication::processEvents();
    };
    {
        QObject watcher;
        QSignalSpy changes(&indicator, &NotifierBase::changed);
        QObject::connect(&indicator, &NotifierBase::changed, &watcher, [] {});
        settle();
        EXPECT_EQ(changes.count(), 0);
        EXPECT_FALSE(indicator.value());

        // What counts is what the upload would send, queued or not.
        exec(QStringLiteral(
            "INSERT INTO Todo (todoIndexId, userId, syncState) VALUES ('t1', 7, 1), ('t2', 7, 1)"));
        advance(1000);
        settle();
        EXPECT_TRUE(indicator.value());
        EXPECT_EQ(changes.count(), 1);
        for (int i = 0; i < 3; ++i) {
            advance(1000);
            settle();
        }
        EXPECT_EQ(changes.count(), 1);
        exec(QStringLiteral("UPDATE Todo SET syncState = 100"));
        advance(1000);
        settle();
        EXPECT_FALSE(indicator.value());
        EXPECT_EQ(changes.count(), 2);

        exec(QStringLiteral("UPDATE Todo SET syncState = 1 WHERE todoIndexId = 't2'"));
        signIn(-1);
        advance(3000);
        settle();
        EXPECT_FALSE(indicator.value());
        EXPECT_EQ(changes.count(), 2);
        signIn(7);
    }
    // The spy and the watcher gone, the ticking stops.
    advance(1000);
    settle();
    const int asked = queries;
    advance(5000);
    settle();
    EXPECT_EQ(queries, asked);
}

// A database file found damaged while the application runs stops sync with the rest: the run
// under way stops at its next check, the run waiting behind it and every later request are
// dropped, the live connection is closed and the server probe stops.
TEST_F(SyncSchedulingTest, DamagedDatabaseStopsSyncAndTheLiveConnection)
{
    ApiConfig config;
    config.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    config.signingConstant = QStringLiteral("TESTCONSTANT0123456789ABCDEFGH");
    ApiConfig::setCurrent(config);
    SocketIOHelper live;
    live.init();
    ASSERT_TRUE(live.hasSocket());
    ServerConnectionNotifier &probe = globalProviderContainer().read(serverConnectionProvider);
    probe.startPeriodicProbe();
    // Rows enough for the task table to take pages of its own.
    exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO Todo (todoIndexId, title) SELECT 'd' || i, printf('%.300c', 'x') FROM n"));
    const qint64 pageSize = drive(db()->rawQuery(QStringLiteral("PRAGMA page_size"))).at(0, 0).integer();
    const qint64 rootPage
        = drive(db()->rawQuery(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Todo'")))
              .at(0, 0)
              .integer();

    runRecord().pushMs = 5000;
    SyncV2All::startPushTask();
    advance(1000);
    drive(SyncV2All::startPullTask());
    advance(1000);
    ASSERT_EQ(events(), QStringList { QStringLiteral("push@1000") });
    const SyncRunCapture running = SyncRunCapture::capture();

    // The task table's first page overwritten, as a failing disk would; the next read meets it.
    DBHelper::resetForTests();
    {
        QFile file(m_dir.filePath(QStringLiteral("tarnwick.db")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((rootPage - 1) * pageSize);
        file.write(QByteArray(pageSize, '\x5a'));
    }
    ASSERT_FALSE(drive(DBHelper::tryOpen()).has_value());
    EXPECT_THROW(drive(db()->rawQuery(QStringLiteral("SELECT title FROM Todo ORDER BY title"))), DbError);
    ASSERT_TRUE(DBHelper::damage().has_value());

    EXPECT_TRUE(running.shouldAbort()) << "the run under way goes on over a damaged file";
    EXPECT_FALSE(live.hasSocket()) << "the live connection stays open";
    EXPECT_FALSE(probe.isPeriodicProbeActive()) << "the server probe goes on";
    SyncV2All::startPushTask();
    drive(SyncV2All::startPullTask({ .force = true }));
    bool queuedDone = false;
    SyncV2All::queuePushNow([&queuedDone] { queuedDone = true; });
    advance(10000);
    EXPECT_EQ(events(), (QStringList { QStringLiteral("push@1000"), QStringLiteral("push end@6000") }))
        << "sync work went on after the damage";
    EXPECT_TRUE(queuedDone) << "a caller waiting for an upload is released";
    ApiConfig::setCurrent(ApiConfig {});
}
