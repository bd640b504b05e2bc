#pragma once

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>

namespace tarnwick {

// A failure reported over the host message channels: a code, a message and details.
class PlatformException : public std::exception
{
public:
    PlatformException(QString code, QString message, QVariant details = {})
        : m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)),
          m_what((m_code + QStringLiteral(": ") + m_message).toUtf8())
    {
    }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
    QByteArray m_what;
};

// The message channels between the application and a native host program that embeds it. One
// channel per call, messages are lists of values, replies use the envelope [] / [result] /
// [code, message, details]. A desktop build has no host: nothing is listening for calls and
// nothing is exposed to other processes; the callback side only answers in-process deliveries.
class HostChannel
{
public:
    using Sender = std::function<std::optional<QVariant>(const QString &channel, const QVariant &message)>;
    using Handler = std::function<std::optional<QVariant>(const QVariant &message)>;

    static QString prefix() { return QStringLiteral("dev.tarnwick.host."); }

    // Sends to the host; nothing when no host answers on the channel.
    static std::optional<QVariant> send(const QString &channel, const QVariant &message);
    // Installs the host side of calls (tests, an embedding bridge); empty = no host.
    static void setHostSender(Sender sender);

    // The application's handler of one callback channel.
    static void setMessageHandler(const QString &channel, Handler handler);
    static bool hasMessageHandler(const QString &channel);
    // A message from the host on a callback channel; nothing when no handler or no envelope.
    static std::optional<QVariant> deliverFromHost(const QString &channel, const QVariant &message);
    static void resetForTests();
};

} // namespace tarnwick
