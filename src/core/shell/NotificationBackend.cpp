/*
 * Sends notifications to the session bus and translates the server's signals back into the
 * caller's identifiers. `setUp` has to succeed before `show`, which uses the application name and
 * markup flag it stores. `show` does not wait: when the reply brings the server's number, `m_ids`
 * links that number to the caller's identifier. Both signal slots look the number up there and
 * ignore unknown ones, such as those of other applications' notifications. The close signal
 * removes the link.
 */
#include "core/shell/NotificationBackend.h"

#include "core/base/LogUtil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnwick {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Numbers outside 1 to 3 all become "undefined".
QString closeReason(uint reason)
{
    switch (reason) {
    case 1:
        return QStringLiteral("expired");
    case 2:
        return QStringLiteral("dismissed");
    case 3:
        return QStringLiteral("closed");
    default:
        return QStringLiteral("undefined");
    }
}
} // namespace

FreedesktopNotificationBackend::FreedesktopNotificationBackend(QObject *parent)
    : NotificationBackend(parent)
{
}

// May be called before every notification: availability is tested each time, while the
// subscriptions and the blocking capability query run once per backend.
bool FreedesktopNotificationBackend::setUp(const QString &appName)
{
    m_appName = appName;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        LogUtil::w(QStringLiteral("通知服务不可用: no session bus"));
        return false;
    }
    const bool registered = bus.interface()->isServiceRegistered(kService).value();
    const bool activatable = bus.interface()->activatableServiceNames().value().contains(kService);
    // Either one is enough, since the bus starts an activatable service when the first message
    // reaches it.
    if (!registered && !activatable) {
        LogUtil::w(
            QStringLiteral("通知服务不可用: ") + kService + QStringLiteral(" is not on the session bus"));
        return false;
    }
    if (!m_connected) {
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
            SLOT(onActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
            SLOT(onNotificationClosed(uint, uint)));
        // Servers that read the body as markup get it escaped: the texts are plain text.
        const QDBusMessage caps = bus.call(
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")),
            QDBus::Block, 2000);
        // An error, or no answer within 2000 ms, leaves `m_bodyMarkup` false, and `show` then
        // sends the body as it is.
        if (caps.type() == QDBusMessage::ReplyMessage && !caps.arguments().isEmpty()) {
            m_bodyMarkup
                = caps.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
        }
        m_connected = true;
    }
    return true;
}

void FreedesktopNotificationBackend::show(
    const QString &id, const QString &title, const QString &body, bool silent)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    if (silent) {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // "default" is the click on the notification itself, not a button.
    const QStringList actions { QStringLiteral("default"), QStringLiteral("打开") };
    // The order and the exact integer types form the signature of Notify. The 0 asks for a new
    // notification instead of replacing one, and -1 leaves the display time to the server.
    call << m_appName << uint(0) << QString() << title << (m_bodyMarkup ? body.toHtmlEscaped() : body)
         << actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            LogUtil::w(QStringLiteral("通知发送失败: ") + reply.error().message());
            return;
        }
        // The server chooses the number, so its signals can be matched to `id` only from here on.
        m_ids.insert(reply.value(), id);
        Q_EMIT shown(id);
    });
}

void FreedesktopNotificationBackend::onActionInvoked(uint serverId, const QString &actionKey)
{
    // Reads the entry without removing it, because the close signal still needs it after a click.
    const QString id = m_ids.value(serverId);
    if (id.isEmpty()) {
        return;
    }
    if (actionKey == QLatin1String("default")) {
        Q_EMIT clicked(id);
    } else {
        // Other keys are taken as button indices: "2" gives 2, and a key that is no number gives
        // 0.
        Q_EMIT actionClicked(id, actionKey.toInt());
    }
}

void FreedesktopNotificationBackend::onNotificationClosed(uint serverId, uint reason)
{
    // Taking the entry out keeps the table to open notifications and reports each close once.
    const QString id = m_ids.take(serverId);
    if (!id.isEmpty()) {
        Q_EMIT closed(id, closeReason(reason));
    }
}

} // namespace tarnwick
