#pragma once

#include "core/base/ClockTimer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QWebSocket;

namespace tarnwick {

// A Socket.IO v5 client (Engine.IO v4) over one WebSocket, default namespace only, no polling and
// no binary packets. It answers the server's pings, closes a connection whose pings stop (the
// server's interval plus its time-out), and reconnects after a lost or failed connection like the
// standard client's manager: a fixed delay between attempts, a bounded number of attempts.
//
// At most one WebSocket exists at any time: `open` does nothing while a connection is being
// made, is up, or a reconnection is waiting.
class SocketIOClient : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // ws:// or wss:// address of the Engine.IO endpoint (see endpointFor).
        QUrl url;
        bool reconnection = true;
        qint64 reconnectionDelayMs = 5000;
        int reconnectionAttempts = 10;
        // A connection attempt that has not reached the Socket.IO connect by then fails.
        qint64 connectTimeoutMs = 20000;
    };
    // The CONNECT packet's payload, asked for at every attempt (the token may have changed).
    using AuthProvider = std::function<QJsonObject()>;
    using Ack = std::function<void(const QJsonArray &)>;

    enum class State { Closed, Opening, Connected };

    explicit SocketIOClient(Options options, AuthProvider auth = {}, QObject *parent = nullptr);
    ~SocketIOClient() override;

    // Starts connecting unless active. A call by hand starts a fresh count of attempts.
    void open();
    // Leaves the namespace, closes the WebSocket and stops reconnecting; reports a disconnect
    // with the reason "io client disconnect" when it was connected.
    void close();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    // Connecting, connected, or waiting to reconnect.
    bool isActive() const { return m_state != State::Closed || m_reconnectTimer.isActive(); }
    // How many WebSockets this client has opened so far.
    int transportsOpened() const { return m_transportsOpened; }

    // Sends an event while connected (false otherwise). With `ack`, the server's answer is
    // handed to it.
    bool emitEvent(const QString &event, const QJsonValue &payload, Ack ack = {});

    // The Engine.IO endpoint of a server address: same host and port, ws for http and wss for
    // https, path "/socket.io/".
    static QUrl endpointFor(const QUrl &serverAddress);

    // One Socket.IO packet read from the text after the Engine.IO "4".
    struct Packet
    {
        int type = -1;
        QString nsp = QStringLiteral("/");
        std::optional<qint64> ackId;
        QJsonValue data;
    };
    // Empty for a packet that cannot be read.
    static std::optional<Packet> parsePacket(const QString &text);

Q_SIGNALS:
    void connected();
    // "io server disconnect", "io client disconnect", "transport close", "transport error",
    // "ping timeout" or "parse error".
    void disconnected(const QString &reason);
    // A connection attempt failed (refused by the server, or the transport failed before the
    // connect); a reconnection may follow.
    void connectError(const QString &error);
    void event(const QString &name, const QJsonArray &args);
    // The reconnection attempts are spent; nothing more happens until `open`.
    void reconnectFailed();

private:
    void startAttempt();
    void onText(const QString &message);
    void onPacket(const Packet &packet);
    // The transport ended without being asked to.
    void onTransportLost(const QString &reason);
    void dropTransport(bool graceful);
    void scheduleReconnect();
    void sendRaw(const QString &frame);
    void resetWatchdog();

    Options m_options;
    AuthProvider m_auth;
    State m_state = State::Closed;
    QPointer<QWebSocket> m_socket;
    int m_attempts = 0;
    // Bumped by open and close, so a lost transport's handlers can tell whether they acted.
    quint64 m_generation = 0;
    int m_transportsOpened = 0;
    qint64 m_pingIntervalMs = 25000;
    qint64 m_pingTimeoutMs = 20000;
    qint64 m_nextAckId = 0;
    QHash<qint64, Ack> m_acks;
    ClockTimer m_watchdog;
    ClockTimer m_connectTimer;
    ClockTimer m_reconnectTimer;
};

} // namespace tarnwick
