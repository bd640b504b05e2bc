/*
 * Speaks Socket.IO over a single QWebSocket: it opens the connection, sends and reads text frames,
 * and retries after a loss. A frame enters at onText, which handles the Engine.IO layer itself and
 * passes the rest through parsePacket to onPacket, where it becomes a signal or an ack call.
 * Failures of the transport, the timers and the opening handshake meet in onTransportLost, which
 * drops the socket, reports the loss and may schedule a retry. m_state is set before a connection
 * signal goes out, so a handler may call open or close at once.
 */
#include "core/net/SocketIOClient.h"

#include "core/base/LogUtil.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrlQuery>
#include <QWebSocket>

namespace tarnwick {

namespace {
// Socket.IO packet types.
constexpr int kConnect = 0;
constexpr int kDisconnect = 1;
constexpr int kEvent = 2;
constexpr int kAck = 3;
constexpr int kConnectError = 4;
constexpr int kBinaryEvent = 5;
constexpr int kBinaryAck = 6;

QString compact(const QJsonValue &value)
{
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return QString();
}
} // namespace

SocketIOClient::SocketIOClient(Options options, AuthProvider auth, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_auth(std::move(auth))
{
    m_watchdog.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    m_reconnectTimer.setSingleShot(true);
    QObject::connect(&m_watchdog, &ClockTimer::timeout, this, [this] { onTransportLost(QStringLiteral("ping timeout")); });
    QObject::connect(&m_connectTimer, &ClockTimer::timeout, this, [this] { onTransportLost(QStringLiteral("timeout")); });
    QObject::connect(&m_reconnectTimer, &ClockTimer::timeout, this, [this] { startAttempt(); });
}

SocketIOClient::~SocketIOClient()
{
    m_reconnectTimer.stop();
    dropTransport(false);
}

QUrl SocketIOClient::endpointFor(const QUrl &serverAddress)
{
    // Built from scratch, so a path, query or user info in the server address does not carry over.
    // A port missing there stays missing (-1), and the default of ws or wss applies.
    QUrl url;
    url.setScheme(serverAddress.scheme().compare(QLatin1StringView("https"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("wss")
            : QStringLiteral("ws"));
    url.setHost(serverAddress.host());
    url.setPort(serverAddress.port());
    // The trailing slash is part of the endpoint the server listens on.
    url.setPath(QStringLiteral("/socket.io/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    return url;
}

void SocketIOClient::open()
{
    if (isActive()) {
        return;
    }
    // A new generation tells an onTransportLost still on the stack that its handler reopened the
    // client, so it schedules no second attempt. Retries by the timer go straight to startAttempt
    // and so keep both the generation and the count.
    ++m_generation;
    m_attempts = 0;
    startAttempt();
}

void SocketIOClient::startAttempt()
{
    dropTransport(false);
    m_state = State::Opening;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    ++m_transportsOpened;
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &SocketIOClient::onText);
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_socket) {
            onTransportLost(QStringLiteral("transport close"));
        }
    });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket](QAbstractSocket::SocketError) {
        if (socket == m_socket) {
            LogUtil::d(QStringLiteral("socket transport error: ") + socket->errorString());
            // An error may be followed by disconnected, yet the loss is reported once: this call
            // cuts the socket's signals and leaves the state Closed.
            onTransportLost(QStringLiteral("transport error"));
        }
    });
    // Runs until the Socket.IO CONNECT answer, not just the WebSocket handshake, so a server that
    // accepts the socket and then stays silent also counts as failed, after 20 s by default.
    m_connectTimer.start(m_options.connectTimeoutMs);
    socket->open(m_options.url);
}

void SocketIOClient::close()
{
    ++m_generation;
    m_reconnectTimer.stop();
    const bool wasConnected = m_state == State::Connected;
    if (wasConnected) {
        // An Engine.IO message (4) holding a Socket.IO DISCONNECT (1), sent while the socket still
        // exists; dropTransport then closes it gracefully instead of aborting.
        sendRaw(QStringLiteral("41"));
    }
    dropTransport(true);
    m_state = State::Closed;
    if (wasConnected) {
        Q_EMIT disconnected(QStringLiteral("io client disconnect"));
    }
}

void SocketIOClient::dropTransport(bool graceful)
{
    m_watchdog.stop();
    m_connectTimer.stop();
    // Pending acks are forgotten without being called: an answer belongs to the connection that
    // carried the question.
    m_acks.clear();
    if (QWebSocket *socket = m_socket) {
        m_socket = nullptr;
        // Signals are cut before close or abort, as these can make the socket report disconnected,
        // which would look like a lost transport. deleteLater is needed because we may be inside a
        // signal of this very socket, such as textMessageReceived.
        QObject::disconnect(socket, nullptr, this, nullptr);
        if (graceful) {
            socket->close();
        } else {
            socket->abort();
        }
        socket->deleteLater();
    }
}

void SocketIOClient::sendRaw(const QString &frame)
{
    if (m_socket) {
        m_socket->sendTextMessage(frame);
    }
}

void SocketIOClient::resetWatchdog()
{
    // Restarted by the open packet and by pings only; other traffic does not extend it. With the
    // initial values the limit is 25000 + 20000 = 45000 ms.
    m_watchdog.start(m_pingIntervalMs + m_pingTimeoutMs);
}

bool SocketIOClient::emitEvent(const QString &event, const QJsonValue &payload, Ack ack)
{
    if (m_state != State::Connected) {
        return false;
    }
    QJsonArray args { event };
    if (!payload.isUndefined()) {
        args.append(payload);
    }
    QString frame = QStringLiteral("42");
    if (ack) {
        // The id goes between the type digits and the JSON: id 7 and event "a" with payload 1 give
        // 427["a",1]. Ids go on counting across reconnections, so a new connection does not reuse
        // an old one's.
        const qint64 id = m_nextAckId++;
        m_acks.insert(id, std::move(ack));
        frame += QString::number(id);
    }
    frame += QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    sendRaw(frame);
    return true;
}

void SocketIOClient::onText(const QString &message)
{
    if (message.isEmpty()) {
        return;
    }
    switch (message.at(0).unicode()) {
    case u'0': { // Engine.IO open
        QJsonParseError error;
        const QJsonObject open = QJsonDocument::fromJson(message.mid(1).toUtf8(), &error).object();
        if (error.error != QJsonParseError::NoError) {
            onTransportLost(QStringLiteral("parse error"));
            return;
        }
        // The server decides the heartbeat; its ping must come within interval + time-out.
        const qint64 interval = open.value(QStringLiteral("pingInterval")).toInteger(-1);
        const qint64 timeout = open.value(QStringLiteral("pingTimeout")).toInteger(-1);
        // A missing or non-positive value keeps the previous number, so a bad open packet cannot
        // give the watchdog a zero or negative limit.
        if (interval > 0) {
            m_pingIntervalMs = interval;
        }
        if (timeout > 0) {
            m_pingTimeoutMs = timeout;
        }
        resetWatchdog();
        // The open packet does not mean connected yet: we answer with a CONNECT (40) carrying the
        // credentials, and m_state changes only when the server's own CONNECT arrives in onPacket.
        const QJsonObject auth = m_auth ? m_auth() : QJsonObject();
        sendRaw(auth.isEmpty() ? QStringLiteral("40")
                               : QStringLiteral("40") + compact(auth));
        return;
    }
    case u'1': // Engine.IO close
        onTransportLost(QStringLiteral("transport close"));
        return;
    case u'2': // ping: answered at once, with its payload
        sendRaw(QStringLiteral("3") + message.mid(1));
        resetWatchdog();
        return;
    case u'3': // pong
    case u'6': // noop
        return;
    case u'4': {
        const std::optional<Packet> packet = parsePacket(message.mid(1));
        if (!packet) {
            LogUtil::d(QStringLiteral("socket packet not understood, dropped"));
            return;
        }
        onPacket(*packet);
        return;
    }
    default:
        LogUtil::d(QStringLiteral("socket engine packet of unknown type dropped"));
    }
}

// Reads, in this order, the type digit, an optional namespace up to a comma, an optional ack id
// and optional JSON. So 2/chat,17["a",1] gives type 2, namespace /chat, ack id 17 and the array; 0
// alone gives a CONNECT with null data in the default namespace.
std::optional<SocketIOClient::Packet> SocketIOClient::parsePacket(const QString &text)
{
    if (text.isEmpty() || !text.at(0).isDigit()) {
        return std::nullopt;
    }
    Packet packet;
    packet.type = text.at(0).digitValue();
    if (packet.type > kBinaryAck) {
        return std::nullopt;
    }
    qsizetype at = 1;
    if (packet.type == kBinaryEvent || packet.type == kBinaryAck) {
        // "<attachments>-": we never ask for binary data, so its packets are not read.
        return std::nullopt;
    }
    if (at < text.size() && text.at(at) == u'/') {
        const qsizetype comma = text.indexOf(u',', at);
        packet.nsp = comma < 0 ? text.mid(at) : text.mid(at, comma - at);
        at = comma < 0 ? text.size() : comma + 1;
    }
    qsizetype digits = at;
    while (digits < text.size() && text.at(digits).isDigit()) {
        ++digits;
    }
    if (digits > at) {
        bool ok = false;
        packet.ackId = text.mid(at, digits - at).toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
        at = digits;
    }
    const QString rest = text.mid(at);
    if (!rest.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(rest.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            return std::nullopt;
        }
        packet.data = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    // These shape checks let onPacket take the first argument and dereference ackId without
    // testing again.
    switch (packet.type) {
    case kEvent:
        if (!packet.data.isArray() || packet.data.toArray().isEmpty()
            || !packet.data.toArray().first().isString()) {
            return std::nullopt;
        }
        break;
    case kAck:
        if (!packet.ackId || !packet.data.isArray()) {
            return std::nullopt;
        }
        break;
    default:
        break;
    }
    return packet;
}

void SocketIOClient::onPacket(const Packet &packet)
{
    if (packet.nsp != QLatin1StringView("/")) {
        return;
    }
    switch (packet.type) {
    case kConnect:
        // A second CONNECT while connected is ignored. Clearing the count gives the next loss the
        // full number of retries.
        if (m_state == State::Opening) {
            m_connectTimer.stop();
            m_state = State::Connected;
            m_attempts = 0;
            Q_EMIT connected();
        }
        return;
    case kConnectError: {
        // Refused by the server (its middleware): no automatic retry, as with the standard client.
        const QJsonObject error = packet.data.toObject();
        const QString text = error.value(QStringLiteral("message")).toString(QStringLiteral("connect error"));
        dropTransport(true);
        m_state = State::Closed;
        Q_EMIT connectError(text);
        return;
    }
    case kDisconnect: {
        const bool wasConnected = m_state == State::Connected;
        dropTransport(true);
        m_state = State::Closed;
        if (wasConnected) {
            Q_EMIT disconnected(QStringLiteral("io server disconnect"));
        }
        return;
    }
    case kEvent: {
        if (m_state != State::Connected) {
            return;
        }
        QJsonArray args = packet.data.toArray();
        const QString name = args.takeAt(0).toString();
        // Answered before the signal goes out, since a listener may close the client and with it
        // the socket.
        if (packet.ackId) {
            // We have nothing to say back; an empty answer keeps the server's wait short.
            sendRaw(QStringLiteral("43") + QString::number(*packet.ackId) + QStringLiteral("[]"));
        }
        Q_EMIT event(name, args);
        return;
    }
    case kAck: {
        // take removes the entry before the call, so a repeated answer finds an empty function and
        // is dropped, and the callback may itself send events with acks.
        const Ack ack = m_acks.take(*packet.ackId);
        if (ack) {
            ack(packet.data.toArray());
        }
        return;
    }
    default:
        return;
    }
}

void SocketIOClient::onTransportLost(const QString &reason)
{
    if (m_state == State::Closed) {
        return;
    }
    const bool wasConnected = m_state == State::Connected;
    dropTransport(false);
    m_state = State::Closed;
    const quint64 generation = m_generation;
    if (wasConnected) {
        Q_EMIT disconnected(reason);
    } else {
        Q_EMIT connectError(reason);
    }
    // A handler that closed or reopened the client meanwhile has decided for us.
    if (generation == m_generation) {
        scheduleReconnect();
    }
}

void SocketIOClient::scheduleReconnect()
{
    if (!m_options.reconnection) {
        return;
    }
    // With 10 attempts allowed, failures 1 to 10 each start the timer and the 11th reports the
    // end, so one open() makes up to 11 tries before giving up. A successful connect in between
    // starts the count again.
    if (m_attempts >= m_options.reconnectionAttempts) {
        m_attempts = 0;
        Q_EMIT reconnectFailed();
        return;
    }
    ++m_attempts;
    m_reconnectTimer.start(m_options.reconnectionDelayMs);
}

} // namespace tarnwick
