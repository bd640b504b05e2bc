#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"

namespace tarnwick {

enum class ServerConnectionStatus { unknown, online, offline };

// What the workspace shows of the server connection; the live connection area fills it.
struct ServerConnectionState
{
    ServerConnectionStatus status = ServerConnectionStatus::unknown;
    bool operator==(const ServerConnectionState &) const = default;
};

inline const Provider<Notifier<ServerConnectionState>> serverConnectionProvider { [](ProviderContainer &) {
    return std::make_unique<Notifier<ServerConnectionState>>();
} };

} // namespace tarnwick
