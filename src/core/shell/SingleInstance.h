#pragma once

#include "core/shell/LaunchIntentService.h"

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QLocalServer;

namespace tarnwick {

class WindowManager;

// One running application per profile. Two processes on one data folder would both write the
// database and the settings (and both store the sample tasks), so the first start holds a lock
// file in the data folder and listens on a local socket named after that folder; a later start
// finds the lock held, hands its request over through the socket and ends. Another profile (a
// different data folder, as every test has) is never affected.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // What a later start passes to the first: its command line and the launch intents that
    // reached it before it gave way.
    struct HandOver
    {
        QStringList arguments;
        std::vector<LaunchIntent> intents;

        QByteArray encode() const;
        static std::optional<HandOver> decode(const QByteArray &line);
    };

    enum class Role {
        first, // this process holds the lock and listens for later starts
        later, // another process of this profile holds the lock
        unguarded, // the lock cannot be made (an unusable data folder): run, and let the opening
                   // of the database report the folder
    };

    static constexpr int kHandOverTimeoutMs = 5000;

    explicit SingleInstance(QString dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock (once); the role follows from it.
    Role acquire();
    // A later start: hands `message` to the first and waits up to `timeoutMs` for its answer.
    // Blocks without an event loop. False when the first did not take it.
    bool handOver(const HandOver &message, int timeoutMs = kHandOverTimeoutMs) const;

    QString lockPath() const;
    // The local socket of a profile: in the per-user runtime folder, named after a hash of the
    // data folder's path (socket paths are short on Unix).
    static QString serverNameFor(const QString &dataFolder);

    // What the first process does with a hand-over: brings its window forward (not for a start
    // at login, which only found it running) and passes the intents on as its own.
    static void actOn(const HandOver &message, WindowManager *window);

Q_SIGNALS:
    void handedOver(const tarnwick::SingleInstance::HandOver &message);

private:
    void listen();
    void onNewConnection();

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::optional<Role> m_role;
};

} // namespace tarnwick
