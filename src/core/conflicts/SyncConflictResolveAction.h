#pragma once

namespace tarnwick {

// The user's answer to a sync conflict.
enum class SyncConflictResolveAction {
    keepLocal, // "保留本机": this device's version wins
    keepServer, // "保留云端": the server's version wins
    later, // "稍后": the conflict stays for later
};

} // namespace tarnwick
