#include "DbTestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <unistd.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
constexpr int kBatchRows = 20000;
} // namespace

// Child half of the crash test: writes one large batch and kills itself with SIGKILL at the
// point named by TARNWICK_CRASH_AT; run only by CrashSafety below.
TEST(CrashSafetyChild, DISABLED_WriteBatchUntilKilled)
{
    const QString path = qEnvironmentVariable("TARNWICK_CRASH_DB");
    const QString at = qEnvironmentVariable("TARNWICK_CRASH_AT");
    ASSERT_FALSE(path.isEmpty());
    DBHelper::setPathForTests(path);
    auto db = drive(DBHelper::getDB());
    int inserts = 0;
    bool committed = false;
    SqlConnection::setStatementHook([&](const QString &sql) {
        if (sql.startsWith(QLatin1String("INSERT"))) {
            ++inserts;
        }
        const bool hit = (sql.startsWith(QLatin1String("INSERT")) && QString::number(inserts) == at)
            || (sql == QLatin1String("COMMIT") && at == QLatin1String("commit"))
            || (committed && at == QLatin1String("after"));
        if (hit) {
            ::kill(::getpid(), SIGKILL);
        }
    });
    Batch batch = db->batch();
    for (int i = 0; i < kBatchRows; ++i) {
        batch.insert("Tag",
            row({ { "tagIndexId", QStringLiteral("t%1").arg(i) },
                { "title", QStringLiteral("tag %1").arg(i) } }));
    }
    std::fputs("batch\n", stdout);
    std::fflush(stdout);
    drive(db->commit(batch));
    committed = true;
    drive(db->rawQuery("SELECT COUNT(*) FROM Tag"));
    FAIL() << "the child should have been killed";
}

using CrashSafety = DbTest;

// A process killed with SIGKILL in the middle of a large batch leaves a file that passes the
// integrity check and holds the whole batch or none of it.
TEST_F(CrashSafety, KilledMidBatchLeavesAllOrNothing)
{
    db(); // the schema exists before the child writes
    DBHelper::resetForTests();
    struct Case
    {
        QString at; // empty: the parent kills the child as soon as the batch starts
        qint64 expectedRows;
    };
    // The child stops itself before the n-th INSERT of the batch, before its COMMIT, or before
    // the first statement after the commit.
    const QList<Case> cases { { "1", 0 }, { QString::number(kBatchRows / 2), 0 }, { "commit", 0 },
        { "after", kBatchRows }, { QString(), -1 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.toStdString());
        rawConnection()->execute("DELETE FROM Tag");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARNWICK_CRASH_DB", dbPath());
        env.insert("TARNWICK_CRASH_AT", c.at.isEmpty() ? QStringLiteral("never") : c.at);
        env.insert("TMPDIR", m_dir.path()); // the child's own temporary folder is left behind
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { "--gtest_also_run_disabled_tests", "--gtest_filter=CrashSafetyChild.*" });
        ASSERT_TRUE(child.waitForStarted());
        if (c.at.isEmpty()) {
            while (!child.canReadLine() && child.state() == QProcess::Running) {
                child.waitForReadyRead(100);
            }
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        }
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        auto reopened = rawConnection(); // a hot journal is rolled back here
        const ResultSet check = reopened->query("PRAGMA integrity_check");
        EXPECT_EQ(check.at(0, 0).text(), QStringLiteral("ok"));
        const qint64 rows = reopened->query("SELECT COUNT(*) FROM Tag").at(0, 0).integer();
        if (c.expectedRows >= 0) {
            EXPECT_EQ(rows, c.expectedRows);
        } else {
            EXPECT_TRUE(rows == 0 || rows == kBatchRows) << rows;
        }
    }
}
