/*
 * Lets one process per data folder own the profile and lets later starts pass their request to it.
 * acquire() tries a lock file: the winner opens a local socket named after the folder, while a
 * loser learns that it came later and can call handOver(). A request travels as one line of JSON,
 * is decoded and acknowledged in onNewConnection() and then emitted as handedOver; actOn() turns
 * it into window and intent work. Lock and socket name both derive from m_dataFolder, so the
 * processes meet without further agreement.
 */
#include "core/shell/SingleInstance.h"

#include "core/base/LogUtil.h"
#include "core/shell/InitAppUtil.h"
#include "core/shell/WindowManager.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace tarnwick {

namespace {
// A hand-over is a few hundred bytes; anything far larger is not one of ours.
constexpr qsizetype kMaxMessageBytes = 1 << 20;
const QByteArray kAccepted = QByteArrayLiteral("ok\n");
} // namespace

// Writes one line: compact JSON escapes line breaks inside strings, so the single raw newline is
// the one appended here, and the receiver can use it as the end of the message.
QByteArray SingleInstance::HandOver::encode() const
{
    QJsonArray intentList;
    for (const LaunchIntent &intent : intents) {
        intentList.append(intent.toJson());
    }
    const QJsonObject object { { QStringLiteral("arguments"), QJsonArray::fromStringList(arguments) },
        { QStringLiteral("intents"), intentList } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Rejects text that is not a JSON object, but is lenient inside it: a missing list reads as empty,
// and an intent that LaunchIntent cannot parse is dropped while the others are kept.
std::optional<SingleInstance::HandOver> SingleInstance::HandOver::decode(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    HandOver message;
    for (const QJsonValue &argument : document.object().value(QStringLiteral("arguments")).toArray()) {
        message.arguments.append(argument.toString());
    }
    for (const QJsonValue &value : document.object().value(QStringLiteral("intents")).toArray()) {
        if (std::optional<LaunchIntent> intent = LaunchIntent::fromJson(value)) {
            message.intents.push_back(*intent);
        }
    }
    return message;
}

SingleInstance::SingleInstance(QString dataFolder, QObject *parent)
    : QObject(parent)
    , m_dataFolder(std::move(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("tarnwick.lock"));
}

QString SingleInstance::serverNameFor(const QString &dataFolder)
{
    // The path is made absolute and cleaned first, so that "data" and "data/" give one name.
    // Sixteen hex digits keep 64 bits of the hash and the file name at 25 characters.
    const QByteArray hash = QCryptographicHash::hash(
        QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8(), QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    // The runtime folder belongs to the user alone (mode 0700), so no one else can take the
    // name or connect to it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return QDir(folder).filePath(QStringLiteral("tarnwick-") + QString::fromLatin1(hash));
}

SingleInstance::Role SingleInstance::acquire()
{
    if (m_role) {
        return *m_role;
    }
    // QLockFile does not create folders, so on a first run the lock would fail without this.
    QDir().mkpath(m_dataFolder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Held for as long as the application runs: never stale by age, only when its process is gone.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_role = Role::first;
        listen();
    } else if (m_lock->error() == QLockFile::LockFailedError) {
        m_role = Role::later;
    } else {
        LogUtil::w(QStringLiteral("无法在数据文件夹中建立实例锁，继续启动: ") + lockPath());
        m_role = Role::unguarded;
    }
    return *m_role;
}

void SingleInstance::listen()
{
    const QString name = serverNameFor(m_dataFolder);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server->listen(name)) {
        // We hold the lock, so a socket of that name was left by a process that ended without
        // removing it.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            LogUtil::w(QStringLiteral("无法监听后续启动的请求: ") + m_server->errorString());
        }
    }
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // readyRead may come with part of a line; the data stays buffered until a later signal
            // completes it. Without a newline, more than 1 MiB (1 << 20 bytes) ends the
            // connection, so the buffer cannot grow on.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessageBytes) {
                    socket->abort();
                }
                return;
            }
            const std::optional<HandOver> message = HandOver::decode(socket->readLine(kMaxMessageBytes));
            if (!message) {
                LogUtil::w(QStringLiteral("收到无法识别的启动请求，已忽略"));
                socket->disconnectFromServer();
                return;
            }
            // The answer goes out before the signal, so the waiting process is released without
            // sitting through what the slots do. disconnectFromServer() still sends pending bytes
            // before it closes.
            socket->write(kAccepted);
            socket->flush();
            socket->disconnectFromServer();
            LogUtil::i(QStringLiteral("又一次启动把请求交给了正在运行的实例"));
            Q_EMIT handedOver(*message);
        });
    }
}

bool SingleInstance::handOver(const HandOver &message, int timeoutMs) const
{
    const QString name = serverNameFor(m_dataFolder);
    // One budget covers connecting, writing and the answer: if connecting took 1200 of 5000 ms,
    // the later waits share the remaining 3800.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first start takes the lock a moment before it listens: try again until the deadline.
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(message.encode());
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    QByteArray reply;
    // Loops until the newline because the answer may arrive in pieces.
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
        reply += socket.readAll();
    }
    return reply.startsWith(kAccepted);
}

void SingleInstance::actOn(const HandOver &message, WindowManager *window)
{
    // A start at login leaves the window as it is, but its intents below are still passed on.
    if (window && !InitAppUtil::hasAutostartArgument(message.arguments)) {
        if (window->isMinimized()) {
            window->restore();
        }
        window->show();
        window->focus();
    }
    for (const LaunchIntent &intent : message.intents) {
        LaunchIntentService::instance().emitIntent(intent);
    }
}

} // namespace tarnwick
