#include "TestEnvironment.h"

#include "common/Drive.h"
#include "core/net/FileSecretBackend.h"
#include "core/net/TokenStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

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
    while (!done()) {
        if (deadline.hasExpired()) {
            return done();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done()) {
            QThread::yieldCurrentThread();
        }
    }
    return true;
}

} // namespace tarnwick::test
