#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {
// The application as a user starts it, in a profile (home folder) of its own.
class AppProcess
{
public:
    AppProcess(const QString &program, const QString &home)
        : m_home(home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(home + "/runtime");
        QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {});
    }
    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    QString lockPath() const { return m_home + "/data/tarnwick/tarnwick.lock"; }
    // Running with its profile's lock taken.
    bool holdsLock()
    {
        return tarnwick::test::processEventsUntil(
                   [this] {
                       return QFileInfo::exists(lockPath()) || m_process.state() == QProcess::NotRunning;
                   },
                   20000)
            && m_process.state() == QProcess::Running;
    }
    QProcess &process() { return m_process; }

private:
    QString m_home;
    QProcess m_process;
};
} // namespace

// A second start on a profile hands over to the first and ends with status 0 while the first
// runs on; a start on another profile at the same time runs as its own first.
TEST(SingleInstanceProcessTest, SecondStartOnAProfileGivesWay)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../tarnwick";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "the application is not built next to the tests";
    QTemporaryDir profile;
    QTemporaryDir otherProfile;
    AppProcess first(program, profile.path());
    ASSERT_TRUE(first.holdsLock()) << first.process().readAll().toStdString();

    AppProcess second(program, profile.path());
    ASSERT_TRUE(second.process().waitForFinished(20000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0) << second.process().readAll().toStdString();

    AppProcess other(program, otherProfile.path());
    EXPECT_TRUE(other.holdsLock()) << other.process().readAll().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}
