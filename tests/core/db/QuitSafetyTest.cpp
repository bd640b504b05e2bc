#include "DbTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <mutex>

using namespace tarnwick;
using namespace tarnwick::test;

// Child half of the quit test: starts creating a new database file, holds the creation at its
// first table until the application has been told to quit, then quits through the event loop as
// the window's close does; run only by QuitSafety below.
TEST(QuitDuringCreationChild, DISABLED_QuitWhileTheFileIsCreated)
{
    const QString path = qEnvironmentVariable("TARNWICK_QUIT_DB");
    ASSERT_FALSE(path.isEmpty());
    DBHelper::setPathForTests(path);
    std::mutex mutex;
    std::condition_variable wake;
    bool entered = false;
    bool quitting = false;
    SqlConnection::setStatementHook([&](const QString &sql) {
        if (!sql.startsWith(QLatin1String("CREATE TABLE"))) {
            return;
        }
        std::unique_lock lock(mutex);
        if (entered) {
            return;
        }
        entered = true;
        wake.notify_all();
        wake.wait(lock, [&] { return quitting; });
    });
    QCoro::Task<std::shared_ptr<Database>> opening = DBHelper::getDB(); // never awaited: the quit comes first
    QTimer::singleShot(0, qApp, [&] {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return entered; });
        quitting = true;
        wake.notify_all();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    std::fputs("quit\n", stdout);
    std::fflush(stdout);
}

using QuitSafety = DbTest;

// Quitting while the database file is being created waits for the creation to finish: the next
// start finds a whole file at the latest version, not an empty or half-written one.
TEST_F(QuitSafety, QuittingWhileTheFileIsCreatedLeavesAWholeFile)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARNWICK_QUIT_DB", dbPath());
    // The child ends in the middle of its work on purpose; what it still holds then is no leak.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_also_run_disabled_tests", "--gtest_filter=QuitDuringCreationChild.*" });
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("quit\n")) << output.toStdString();

    EXPECT_GT(QFileInfo(dbPath()).size(), 0);
    EXPECT_FALSE(QFile::exists(dbPath() + QStringLiteral("-journal"))); // nothing left to roll back
    EXPECT_EQ(scalar("PRAGMA user_version"), 57);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pragma_table_info('Todo')"), 73);
    EXPECT_EQ(rawConnection()->query("PRAGMA integrity_check").at(0, 0).text(), QStringLiteral("ok"));
}
