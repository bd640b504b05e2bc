/*
 * Turns typed calls into messages on named host channels, and the host's replies into return
 * values or exceptions. Each operation hands `call` its name, its arguments as one ordered list
 * (an invalid QVariant when it has none) and whether it needs a result. `call` builds the channel
 * name, sends the message and checks the reply. Nothing here is awaited, so the message is sent
 * before the caller gets its task, and an exception stays in that task until it is awaited.
 */
#include "core/shell/NativeApi.h"

#include "core/shell/HostChannel.h"

namespace tarnwick {

// With the suffix "a", "updateWidget" becomes the prefix followed by "NativeApi.updateWidget.a";
// an empty suffix adds no dot.
QString NativeApi::channelName(const QString &call) const
{
    QString name = HostChannel::prefix() + QStringLiteral("NativeApi.") + call;
    if (!m_suffix.isEmpty()) {
        name += u'.' + m_suffix;
    }
    return name;
}

QVariantList NativeApi::call(const QString &name, const QVariant &message, bool needsResult) const
{
    const QString channel = channelName(name);
    const std::optional<QVariant> reply = HostChannel::send(channel, message);
    // No reply at all differs from a reply holding null, which becomes an empty list below and
    // passes when no result is needed.
    if (!reply) {
        throw PlatformException(QStringLiteral("channel-error"),
                                QStringLiteral("Unable to establish connection on channel: \"") + channel +
                                    QStringLiteral("\"."));
    }
    const QVariantList list = reply->toList();
    // The length tells success from failure: up to one element is a result, more are code, message
    // and optional details. `value(2)` yields an invalid QVariant for a two-element reply, where
    // `at(2)` would be out of range.
    if (list.size() > 1) {
        if (list.at(0).typeId() != QMetaType::QString) {
            throw PlatformException(QStringLiteral("error"), QStringLiteral("Host error reply without a code."));
        }
        throw PlatformException(list.at(0).toString(), list.at(1).toString(), list.value(2));
    }
    // Callers that pass true read `at(0)` unchecked and depend on this test.
    if (needsResult && (list.isEmpty() || list.at(0).isNull())) {
        throw PlatformException(QStringLiteral("null-error"),
                                QStringLiteral("Host platform returned null value for non-null return value."));
    }
    return list;
}

QCoro::Task<void> NativeApi::updateWidget()
{
    call(QStringLiteral("updateWidget"), QVariant(), false);
    co_return;
}

QCoro::Task<void> NativeApi::actionMoreHide(QString cardType, qint64 cardId)
{
    call(QStringLiteral("actionMoreHide"), QVariantList{cardType, cardId}, false);
    co_return;
}

QCoro::Task<void> NativeApi::clearHarmonyPushAccount()
{
    call(QStringLiteral("clearHarmonyPushAccount"), QVariant(), false);
    co_return;
}

QCoro::Task<void> NativeApi::toggleScreenOn(bool keepOn)
{
    call(QStringLiteral("toggleScreenOn"), QVariantList{keepOn}, false);
    co_return;
}

QCoro::Task<void> NativeApi::updateLiveView(QVariantList values)
{
    // `values` is itself the argument list, so it is not wrapped in another one.
    call(QStringLiteral("updateLiveView"), values, false);
    co_return;
}

QCoro::Task<void> NativeApi::stopLiveView(QVariantList values)
{
    call(QStringLiteral("stopLiveView"), values, false);
    co_return;
}

QCoro::Task<void> NativeApi::invalidateThemeAndRefreshWidgets()
{
    call(QStringLiteral("invalidateThemeAndRefreshWidgets"), QVariant(), false);
    co_return;
}

QCoro::Task<void> NativeApi::agreePrivacy()
{
    call(QStringLiteral("agreePrivacy"), QVariant(), false);
    co_return;
}

QCoro::Task<void> NativeApi::startAbility(QString action, QString uri)
{
    call(QStringLiteral("startAbility"), QVariantList{action, uri}, false);
    co_return;
}

QCoro::Task<qint64> NativeApi::requestNotificationPermission()
{
    co_return call(QStringLiteral("requestNotificationPermission"), QVariant(), true).at(0).toLongLong();
}

QCoro::Task<QString> NativeApi::openHarmonyScanCode()
{
    co_return call(QStringLiteral("openHarmonyScanCode"), QVariant(), true).at(0).toString();
}

} // namespace tarnwick
