#pragma once

namespace tarnwick {

// Counts sync runs in and out of `syncProvider` in the global provider container. A run counts
// itself out 1500 ms after it ended, so a short run still shows; when the last run is out, the
// user-started flag (`userSyncProvider`) goes back to false.
class SyncProvider
{
public:
    static constexpr int kEndDelayMs = 1500;

    static void startSyncState();
    static void endSyncState();
};

} // namespace tarnwick
