/*
 * Keeps one live connection to the server for the signed-in user and turns what arrives there into
 * sync downloads and notifications. init builds the SocketIOClient and listens to its signals, and
 * connect opens it; from then on the signal handlers keep m_connected in step with it. Two retry
 * layers work together: the client's own limited attempts, and m_reconnectTimer, which goes on
 * asking after those are spent. Messages pass from the event signal through handleMessage to the
 * handler for their type. dispose ends all this until the next init.
 */
#include "core/net/SocketIOHelper.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/db/DbDamageEvents.h"
#include "core/detail/DetailState.h"
#include "core/net/ApiConfig.h"
#include "core/net/DioManager.h"
#include "core/net/LoginCheckUtil.h"
#include "core/net/TokenStore.h"
#include "core/shell/NotificationUtil.h"
#include "core/shell/WindowManager.h"
#include "core/sync/SyncV2All.h"

#include <QJsonDocument>

namespace tarnwick {

namespace {
QString socketJsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Runs without being awaited: the download side debounces and queues it.
QCoro::Task<void> requestPull(SyncPullRequest request)
{
    // The request is a by-value parameter, so it lives in the coroutine frame and outlasts the
    // caller's temporary when the download suspends.
    co_await SyncV2All::startPullTask(request);
}

// The stored type number of a task in the detail pane.
constexpr qint64 kDetailTypeTodo = 1;

void openTaskFromNotification(const QString &todoIndexId)
{
    LogUtil::d(QStringLiteral("通知点击: ") + todoIndexId);
    ProviderContainer &c = globalProviderContainer();
    c.read(currentDetailTypeProvider).set(kDetailTypeTodo);
    c.read(currentTodoIndexIdProvider).setCurrentTodoIndexId(todoIndexId);
    if (WindowManager *window = WindowManager::instance()) {
        window->show();
        window->focus();
    }
}
} // namespace

SocketIOHelper::SocketIOHelper()
{
    m_reconnectTimer.setInterval(kReconnectTimerMs);
    QObject::connect(&m_reconnectTimer, &ClockTimer::timeout, &m_context, [this] {
        // A tick that finds the connection up ends the timer. Otherwise connect asks the client
        // again, which changes nothing while one of its own attempts is running or due.
        if (m_connected) {
            m_reconnectTimer.stop();
        } else {
            connect();
        }
    });
    // Announcements of changes elsewhere would only ask for downloads that cannot be stored.
    QObject::connect(&DbDamageEvents::instance(), &DbDamageEvents::damaged, &m_context, [this] {
        LogUtil::w(QStringLiteral("SocketIO已停止: 数据库文件已损坏"));
        dispose();
    });
}

SocketIOHelper::~SocketIOHelper()
{
    m_reconnectTimer.stop();
    m_socket.reset();
}

SocketIOHelper &SocketIOHelper::instance()
{
    static SocketIOHelper *helper = new SocketIOHelper();
    return *helper;
}

void SocketIOHelper::init()
{
    const ApiConfig &config = ApiConfig::current();
    // Holds address, user and token, so a new sign-in or a new token makes it differ and the old
    // socket is replaced. The socket is also rebuilt when the client has stopped trying, since it
    // is then neither connected nor active.
    const Identity identity { SocketIOClient::endpointFor(config.baseUrl), LoginCheckUtil::getCurrentUserId(),
        TokenStore::token() };
    if (m_socket && (m_connected || m_socket->isActive()) && identity == m_socketIdentity) {
        // The workspace built after a sign-in starts the connection again; closing it here would
        // only throw away a working connection (or one about to work).
        LogUtil::d(QStringLiteral("SocketIO已在连接，无需重建"));
        return;
    }
    // Dropped before the two checks below, so a missing configuration or a damaged database leaves
    // no socket behind, and connect then does nothing.
    if (m_socket) {
        disconnect();
        m_socket.reset();
    }
    if (!config.isConfigured()) {
        LogUtil::d(QStringLiteral("SocketIO初始化错误: ") + config.problem);
        return;
    }
    if (DBHelper::damage()) {
        LogUtil::d(QStringLiteral("SocketIO未连接: 数据库文件已损坏"));
        return;
    }
    SocketIOClient::Options options = m_socketOptions;
    options.url = identity.url;
    // "register" only names the user; the token in the connect packet lets the server check it.
    auto auth = [] {
        return QJsonObject { { QStringLiteral("userId"), QString::number(LoginCheckUtil::getCurrentUserId()) },
            { QStringLiteral("token"), TokenStore::token() } };
    };
    m_socket = std::make_unique<SocketIOClient>(options, auth);
    // Belongs to the new socket: its first connect starts no catch-up download, a later one does.
    m_wasConnected = false;
    m_socketIdentity = identity;
    SocketIOClient *socket = m_socket.get();
    QObject::connect(socket, &SocketIOClient::connected, &m_context, [this] { onConnected(); });
    QObject::connect(socket, &SocketIOClient::disconnected, &m_context,
        [this](const QString &reason) { onDisconnected(reason); });
    QObject::connect(socket, &SocketIOClient::connectError, &m_context,
        [this](const QString &error) { onConnectError(error); });
    QObject::connect(socket, &SocketIOClient::event, &m_context,
        [this](const QString &name, const QJsonArray &args) {
            // Only the first argument counts; an event without any gives a null value, which
            // handleMessage rejects as not an object.
            const QJsonValue payload = args.isEmpty() ? QJsonValue() : args.first();
            if (name == QLatin1StringView("message")) {
                handleMessage(payload);
            } else if (name == QLatin1StringView("register_response")) {
                LogUtil::d(QStringLiteral("SocketIO注册响应: ")
                    + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
            }
        });
    connect();
}

void SocketIOHelper::connect()
{
    if (!LoginCheckUtil::isLogin()) {
        LogUtil::d(QStringLiteral("SocketIO未连接: 未登录"));
        return;
    }
    if (m_socket && !m_connected) {
        // Nothing while the socket is already connecting or waiting to reconnect.
        m_socket->open();
    }
}

void SocketIOHelper::registerUser()
{
    if (!m_socket || !m_connected) {
        return;
    }
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    if (userId == -1 || deviceId.isEmpty()) {
        return;
    }
    const QJsonObject payload { { QStringLiteral("userId"), QString::number(userId) },
        { QStringLiteral("deviceId"), deviceId }, { QStringLiteral("client_type"), QStringLiteral("pc") } };
    // The empty callback has an effect: emitEvent adds an ack id only when it gets one, so the
    // server is asked to answer and the answer is then discarded.
    m_socket->emitEvent(QStringLiteral("register"), payload, [](const QJsonArray &) { });
    LogUtil::d(QStringLiteral("SocketIO注册用户: ") + QString::number(userId) + QStringLiteral(", 设备: ")
        + deviceId);
}

void SocketIOHelper::disconnect()
{
    // The timer stops first, or a later tick would open the connection again. If the client was
    // connected, close reports "io client disconnect", a reason for which onDisconnected starts
    // nothing.
    m_reconnectTimer.stop();
    if (m_socket) {
        m_socket->close();
        m_connected = false;
    }
}

void SocketIOHelper::dispose()
{
    disconnect();
    m_socket.reset();
}

void SocketIOHelper::onConnected()
{
    // Set before registerUser, which sends nothing while the flag is false.
    m_connected = true;
    registerUser();
    // After a loss, announcements sent in the meantime did not reach us, so a download makes up
    // for them.
    if (m_wasConnected) {
        requestPull(SyncPullRequest {});
    }
    m_wasConnected = true;
    // The server is there again: changes that failed to go up meanwhile go now.
    DioManager::noteServerAnswered();
}

void SocketIOHelper::onDisconnected(const QString &reason)
{
    m_connected = false;
    // A disconnect we asked for starts nothing.
    if (reason != QLatin1StringView("io client disconnect")) {
        if (reason != QLatin1StringView("io server disconnect")) {
            // The transport was lost: the server may be gone for a while.
            DioManager::noteServerUnreachable();
        }
        // Needed even when the server itself ended the connection: the client does not retry after
        // that, so this timer is what opens it again.
        scheduleReconnect();
    }
}

void SocketIOHelper::onConnectError(const QString &error)
{
    LogUtil::d(QStringLiteral("SocketIO连接错误: ") + error);
    m_connected = false;
    // Also when no connection was ever up: once the socket's own attempts are spent, the timer
    // is what reaches a server that comes back later.
    if (!m_reconnectTimer.isActive()) {
        // A running timer is left alone: the client reports an error for each failed attempt, and
        // restarting every time could put the tick off again and again.
        m_reconnectTimer.start();
    }
}

void SocketIOHelper::scheduleReconnect()
{
    m_reconnectTimer.stop();
    m_reconnectTimer.start();
}

void SocketIOHelper::handleMessage(const QJsonValue &payload)
{
    if (!payload.isObject()) {
        LogUtil::d(QStringLiteral("SocketIO消息格式错误，已忽略"));
        return;
    }
    const QJsonObject message = payload.toObject();
    const QString type = message.value(QStringLiteral("messageType")).toString();
    if (type == QLatin1StringView("sync")) {
        handleSyncMessage(message);
    } else if (type == QLatin1StringView("notification")) {
        handleNotificationMessage(message);
    } else {
        LogUtil::d(QStringLiteral("未知消息类型: ") + type);
    }
}

void SocketIOHelper::handleSyncMessage(const QJsonObject &message)
{
    LogUtil::d(QStringLiteral("SocketIO收到同步消息: ") + socketJsonText(message));
    if (!LoginCheckUtil::isLogin()) {
        return;
    }
    const QJsonValue dataValue = message.value(QStringLiteral("data"));
    if (!dataValue.isObject()) {
        return;
    }
    const QJsonObject data = dataValue.toObject();
    // The change came from this device: it has it already.
    if (data.value(QStringLiteral("deviceId")).toString()
        == SpUtil::getString(QStringLiteral("device_id"), QStringLiteral("xxxx"))) {
        // Without a stored id the fallback is compared instead, so a message with no deviceId,
        // which reads as empty, is not taken for our own.
        return;
    }
    static const QStringList kDownload { QStringLiteral("category"), QStringLiteral("todo"),
        QStringLiteral("tag"), QStringLiteral("todoTags"), QStringLiteral("trob"), QStringLiteral("summary") };
    // Names the kind of data that changed. It decides whether to download, not what: the kinds in
    // the list start the same plain pull, and categoryMember asks for a one-time cursor reset as
    // well. Other names are ignored.
    const QString syncWho = data.value(QStringLiteral("syncWho")).toString();
    if (syncWho == QLatin1StringView("categoryMember")) {
        requestPull(SyncPullRequest { .resetCategoryMemberCursorOnce = true });
    } else if (kDownload.contains(syncWho)) {
        requestPull(SyncPullRequest {});
    }
}

void SocketIOHelper::handleNotificationMessage(const QJsonObject &message)
{
    LogUtil::d(QStringLiteral("SocketIO收到通知消息: ") + socketJsonText(message));
    const QString title = message.value(QStringLiteral("title")).toString(QStringLiteral("新通知"));
    const QString body = message.value(QStringLiteral("content")).toString(QStringLiteral("无内容"));
    // A message without a data object or without the id leaves this empty; the notification is
    // still requested.
    const QString todoIndexId
        = message.value(QStringLiteral("data")).toObject().value(QStringLiteral("todoIndexId")).toString();
    NotificationUtil::showNotification(title, body, todoIndexId, &openTaskFromNotification);
}

} // namespace tarnwick
