#include "TestEnvironment.h"

#include "common/Drive.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/Database.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/TokenStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

namespace tarnwick::test {

namespace {
std::unique_ptr<QTemporaryDir> &tempDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
QCoro::Task<void> passDatabaseQueue()
{
    QCoro::Task<std::shared_ptr<Database>> opening = DBHelper::getDB();
    const std::shared_ptr<Database> database = co_await opening;
    QCoro::Task<ResultSet> marker = database->rawQuery(QStringLiteral("SELECT 1"));
    co_await marker;
}
} // namespace

void useTokenFileIn(const QString &folder)
{
    TokenStore::resetForTests();
    drive(TokenStore::init(std::make_unique<FileSecretBackend>(folder + QStringLiteral("/unused.json")),
        std::make_unique<FileSecretBackend>(folder + QStringLiteral("/secrets.json"))));
}

void prepareProcessEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("TZ", "Asia/Shanghai");
    if (qEnvironmentVariableIsEmpty("LC_ALL")) {
        qputenv("LC_ALL", "C.UTF-8");
    }
    tempDir() = std::make_unique<QTemporaryDir>();
    const QString root = tempDir()->path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    tzset();
}

QString processTempDir()
{
    return tempDir() ? tempDir()->path() : QString();
}

bool processEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The process sleeps in the event dispatcher between looks instead of spinning: what a test
    // waits for is often another process (a device, a server, the X server) that needs the
    // cores a spinning loop would take from it on a small machine. The tick wakes the loop to
    // look again where the condition changes without an event of this thread (another thread's
    // flag, a file, the screen).
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settleStores(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        SpUtil::flush();
        QCoreApplication::processEvents();
        drive(passDatabaseQueue());
    }
    QCoreApplication::processEvents();
}

} // namespace tarnwick::test
