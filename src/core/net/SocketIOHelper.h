#pragma once

#include "core/base/ClockTimer.h"
#include "core/net/SocketIOClient.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

namespace tarnwick {

// The live connection of a signed-in user: the server announces changes made on other devices
// (this device then asks for a download) and sends notifications (shown on the desktop, opening
// the named task when clicked).
//
// Besides the socket's own reconnection (10 attempts, 5 s apart) a 30 s timer calls `connect`
// while the connection is down after a connection was lost or could not be made, so a server
// that is unreachable for a while at start-up is reached once it answers. `connect` does nothing
// while the socket is connecting, connected or about to reconnect, so the two never make a
// second connection.
//
// A change announced while the connection is down never reaches this device as a message, so a
// connection that comes back after one was up asks for a download once. The first connection
// of a socket asks for none: start-up and sign-in download by themselves.
class SocketIOHelper
{
public:
    static constexpr qint64 kReconnectTimerMs = 30000;

    SocketIOHelper();
    ~SocketIOHelper();
    SocketIOHelper(const SocketIOHelper &) = delete;
    SocketIOHelper &operator=(const SocketIOHelper &) = delete;

    // The one instance of the application.
    static SocketIOHelper &instance();

    // Creates the socket for the configured server and connects. A socket that is connected,
    // connecting or about to reconnect for the same server, user and token is kept as it is;
    // any other is disconnected and replaced.
    void init();
    // Connects when someone is signed in, a socket exists and it is not connected already.
    void connect();
    // Announces the user and device ("register"); only while connected.
    void registerUser();
    // Stops the 30 s timer and disconnects; no reconnection follows.
    void disconnect();
    // Disconnects and drops the socket.
    void dispose();

    bool isConnected() const { return m_connected; }
    bool hasSocket() const { return m_socket != nullptr; }
    bool isReconnectTimerActive() const { return m_reconnectTimer.isActive(); }
    // Tests reach the socket to see its state.
    SocketIOClient *socket() const { return m_socket.get(); }
    // Socket settings used by init (tests shorten the socket's own reconnection delay).
    SocketIOClient::Options &socketOptions() { return m_socketOptions; }

    // Handles one "message" event's payload.
    void handleMessage(const QJsonValue &payload);

private:
    void onConnected();
    void onDisconnected(const QString &reason);
    void onConnectError(const QString &error);
    void scheduleReconnect();
    void handleSyncMessage(const QJsonObject &message);
    void handleNotificationMessage(const QJsonObject &message);

    // Who the socket connects as: a start for the same keeps it.
    struct Identity
    {
        QUrl url;
        qint64 userId = -1;
        QString token;
        bool operator==(const Identity &) const = default;
    };

    std::unique_ptr<SocketIOClient> m_socket;
    Identity m_socketIdentity;
    SocketIOClient::Options m_socketOptions;
    bool m_connected = false;
    // Whether the current socket has been connected before.
    bool m_wasConnected = false;
    ClockTimer m_reconnectTimer;
    // Receives the signals of the socket and the timer.
    QObject m_context;
};

} // namespace tarnwick
