#include "FocusTestSupport.h"

#include "core/db/DaoSupport.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/db/SqlConnection.h"
#include "core/focus/TomatoOperations.h"

#include <QFile>

#include <atomic>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class TomatoRecordsTest : public FocusTest
{
protected:
    static QList<Tomato> allRecords()
    {
        return drive(DaoSupport::queryList<Tomato>(QStringLiteral("SELECT * FROM Tomato ORDER BY id")));
    }
    void record(qint64 seconds, TomatoType type = TomatoType::tomato)
    {
        const qint64 end = clock->nowMs();
        drive(ops.saveTomatoHistory(end, end - seconds * 1000, seconds, type));
        // The task's own update is not awaited by the recorder.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        drive(CoreDataDao::instance().queryCoreDataWithIndexId(QStringLiteral("none")));
    }
    void bind(const QString &id) { drive(bound.setTodoIndexId(id)); }

    TomatoOperations &ops = globalProviderContainer().read(tomatoOperationsProvider);
    CurrentFocusTodoNotifier &bound = globalProviderContainer().read(currentFocusTodoIndexIdProvider);
};

} // namespace

// Two periods on a bound task add their seconds to its focus time and link to it; the records
// carry the type's number, a new id, the owner and device, and are queued for upload.
TEST_F(TomatoRecordsTest, BoundTaskCollectsFocusTime)
{
    setUser(5);
    QCoro::waitFor(SpUtil::putString(QStringLiteral("device_id"), QStringLiteral("dev-1")));
    put(Todo { .todoIndexId = QStringLiteral("T"), .title = QStringLiteral("写报告"), .userId = 5 });
    bind(QStringLiteral("T"));
    record(1500);
    record(600, TomatoType::forward);

    EXPECT_EQ(stored(QStringLiteral("T")).focusLength, 2100);
    const QList<Tomato> rows = allRecords();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].todoIndexId, QStringLiteral("T"));
    EXPECT_EQ(rows[0].tomatoType, 1);
    EXPECT_EQ(rows[1].tomatoType, 2);
    EXPECT_EQ(rows[0].focusLength, 1500);
    EXPECT_EQ(rows[0].endTime - rows[0].startTime, 1500 * 1000);
    EXPECT_EQ(rows[0].completeType, 1);
    EXPECT_EQ(rows[0].userId, 5);
    EXPECT_EQ(rows[0].lastModifiedBy, 5);
    EXPECT_EQ(rows[0].version, 1);
    EXPECT_EQ(rows[0].syncState, 0);
    EXPECT_EQ(rows[0].syncTime, clock->nowMs());
    EXPECT_EQ(rows[0].lastModifiedDeviceId, QStringLiteral("dev-1"));
    EXPECT_FALSE(rows[0].tomatoIndexId.isEmpty());
    EXPECT_NE(rows[0].tomatoIndexId, rows[1].tomatoIndexId);
    EXPECT_EQ(intents.idsOf(QStringLiteral("tomato")),
        (QStringList { rows[0].tomatoIndexId, rows[1].tomatoIndexId }));
}

// No task bound, or a bound id that finds no task: the record links to nothing and the binding
// stays; signed out, the record belongs to -1. Zero seconds or times out of order record nothing.
TEST_F(TomatoRecordsTest, UnboundAndRefusedRecords)
{
    record(900);
    bind(QStringLiteral("gone"));
    record(700);
    const QList<Tomato> rows = allRecords();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].todoIndexId, QString());
    EXPECT_EQ(rows[1].todoIndexId, QString());
    EXPECT_EQ(rows[1].userId, -1);
    EXPECT_EQ(rows[1].lastModifiedBy, -1);
    EXPECT_EQ(bound.value(), QStringLiteral("gone"));

    const qint64 now = clock->nowMs();
    drive(ops.saveTomatoHistory(now, now - 1000, 0, TomatoType::tomato));
    drive(ops.saveTomatoHistory(now - 1000, now, 60, TomatoType::tomato));
    drive(ops.saveTomatoHistory(now, 0, 60, TomatoType::tomato));
    EXPECT_EQ(allRecords().size(), 2);
}

// A task in the trash is still found: its focus time grows. An empty binding removes the key.
TEST_F(TomatoRecordsTest, TrashedTaskStillCountsAndEmptyBindingRemovesKey)
{
    put(Todo { .todoIndexId = QStringLiteral("X"), .title = QStringLiteral("旧任务"), .syncState = -1 });
    bind(QStringLiteral("X"));
    record(120);
    EXPECT_EQ(allRecords().value(0).todoIndexId, QStringLiteral("X"));

    bind(QString());
    EXPECT_FALSE(SpUtil::contains(CurrentFocusTodoNotifier::kKey).value_or(true));
    EXPECT_EQ(CurrentFocusTodoNotifier().value(), QString());
}

namespace {

// The focus timer with its real recorder, across restarts of the application: each restart reads
// the settings store back from its file, as a new process does.
class TomatoRecordRestartTest : public TomatoRecordsTest
{
protected:
    void TearDown() override
    {
        SqlConnection::setStatementHook({});
        timer.reset();
        TomatoRecordsTest::TearDown();
    }
    static QString settingsPath() { return processTempDir() + QStringLiteral("/task-settings.json"); }
    // A new run of the application: the settings as the file holds them, a new timer.
    TomatoController &restart()
    {
        timer.reset();
        SpUtil::resetForTests();
        EXPECT_NE(QCoro::waitFor(SpUtil::initAt(settingsPath())), nullptr);
        timer = std::make_unique<TomatoController>(
            globalProviderContainer().read(tomatoSettingProvider), globalProviderContainer().read(restMessageProvider));
        return *timer;
    }
    bool recordsSettle()
    {
        return QTest::qWaitFor([this] { return timer && timer->pendingRecords().isEmpty(); }, 10000);
    }
    std::unique_ptr<TomatoController> timer;
};

} // namespace

// A stop followed at once by a quit: nothing reaches the database any more (the process is gone),
// but the stopped state that went to disk holds the period, and the next start records it once,
// linked to the task that was bound when it stopped.
TEST_F(TomatoRecordRestartTest, StopThenQuitRecordsAtTheNextStart)
{
    put(Todo { .todoIndexId = QStringLiteral("T"), .title = QStringLiteral("写报告") });
    bind(QStringLiteral("T"));
    TomatoController &first = restart();
    first.start();
    clock->advance(600 * 1000);
    first.stopAndSwitchToWork();
    // The quit: every later statement fails, the settings are written out, the process ends.
    SqlConnection::setStatementHook([](const QString &) { throw std::runtime_error("the process has ended"); });
    SpUtil::flush();
    timer.reset();
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    SqlConnection::setStatementHook({});
    EXPECT_TRUE(allRecords().isEmpty());

    bind(QString());
    restart();
    ASSERT_TRUE(recordsSettle());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !allRecords().isEmpty(); }, 10000));
    const QList<Tomato> rows = allRecords();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].focusLength, 600);
    EXPECT_EQ(rows[0].todoIndexId, QStringLiteral("T"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return stored(QStringLiteral("T")).focusLength == 600; }, 10000));
    EXPECT_TRUE(timer->value().isStopped());
}

// A period that ended while the application was closed is recorded at the next start. A crash
// right when its record is written (the settings file then holds what it held at that moment)
// leads the start after to the same period again, but never to a second record or a second
// addition to the task's focus time.
TEST_F(TomatoRecordRestartTest, CrashWhileRecordingARestoredPeriodRecordsItOnce)
{
    put(Todo { .todoIndexId = QStringLiteral("T"), .title = QStringLiteral("写报告") });
    bind(QStringLiteral("T"));
    saveRun(0, 0, 900, 0, 3 * 3600 * 1000);
    SpUtil::flush();
    const QString atCrash = m_dir.filePath(QStringLiteral("settings-at-crash.json"));
    SqlConnection::setStatementHook([atCrash](const QString &sql) {
        if (sql.startsWith(QLatin1String("INSERT")) && sql.contains(QLatin1String("Tomato"))
            && !QFile::exists(atCrash)) {
            QFile::copy(settingsPath(), atCrash);
        }
    });
    restart();
    ASSERT_TRUE(recordsSettle());
    ASSERT_TRUE(QTest::qWaitFor([this] { return allRecords().size() == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return stored(QStringLiteral("T")).focusLength == 1500; }, 10000));
    ASSERT_TRUE(QFile::exists(atCrash));

    timer.reset();
    SpUtil::flush();
    QFile::remove(settingsPath());
    ASSERT_TRUE(QFile::copy(atCrash, settingsPath()));
    std::atomic<int> inserts = 0;
    SqlConnection::setStatementHook([&inserts](const QString &sql) {
        if (sql.startsWith(QLatin1String("INSERT")) && sql.contains(QLatin1String("Tomato"))) {
            ++inserts;
        }
    });
    restart();
    // The period is asked for again; what reads the table afterwards runs after that insert on the
    // one connection.
    ASSERT_TRUE(QTest::qWaitFor([&inserts] { return inserts.load() >= 1; }, 10000));
    ASSERT_TRUE(recordsSettle());
    const QList<Tomato> rows = allRecords();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].focusLength, 1500);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(stored(QStringLiteral("T")).focusLength, 1500);
    EXPECT_TRUE(timer->value().isStopped());
}
