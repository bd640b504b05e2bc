/*
 * Keeps one process-wide table for both directions: send passes outgoing calls to the single
 * installed sender, and deliverFromHost finds the handler registered under the channel's name and
 * returns its reply.
 */
#include "core/shell/HostChannel.h"

#include <QHash>

namespace tarnwick {

namespace {
struct Channels
{
    HostChannel::Sender sender;
    QHash<QString, HostChannel::Handler> handlers;
};

Channels &channels()
{
    static Channels c;
    return c;
}
} // namespace

std::optional<QVariant> HostChannel::send(const QString &channel, const QVariant &message)
{
    // Calling an empty std::function would throw, so a missing host is answered with nothing
    // instead.
    if (!channels().sender) {
        return std::nullopt;
    }
    return channels().sender(channel, message);
}

void HostChannel::setHostSender(Sender sender)
{
    channels().sender = std::move(sender);
}

void HostChannel::setMessageHandler(const QString &channel, Handler handler)
{
    // Registering a channel again replaces its earlier handler.
    channels().handlers.insert(channel, std::move(handler));
}

bool HostChannel::hasMessageHandler(const QString &channel)
{
    return channels().handlers.contains(channel);
}

std::optional<QVariant> HostChannel::deliverFromHost(const QString &channel, const QVariant &message)
{
    const auto it = channels().handlers.constFind(channel);
    if (it == channels().handlers.cend()) {
        return std::nullopt;
    }
    return (*it)(message);
}

void HostChannel::resetForTests()
{
    channels() = Channels{};
}

} // namespace tarnwick
