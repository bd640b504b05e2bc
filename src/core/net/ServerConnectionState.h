#pragma once

#include <QString>

namespace tarnwick {

// What the connection dot shows. The probe sets the first three; the indicator shows `needsSync`
// in place of `online` while local changes wait for upload. Never stored or compared by position.
enum class ServerConnectionStatus { unknown, online, offline, needsSync };

// "ServerConnectionStatus.online" and so on.
QString serverConnectionStatusName(ServerConnectionStatus status);

// The server connection as the health probe last saw it.
struct ServerConnectionState
{
    ServerConnectionStatus status = ServerConnectionStatus::unknown;
    // Start times (epoch ms) of the last successful and failed probe; 0 = none yet.
    qint64 lastSuccessAt = 0;
    qint64 lastFailureAt = 0;
    // Why the last probe failed; emptied by a success.
    QString lastErrorMessage;
    bool isProbing = false;

    bool operator==(const ServerConnectionState &) const = default;
};

} // namespace tarnwick

// The notifier and its provider.
#include "core/net/ServerConnectionNotifier.h"
