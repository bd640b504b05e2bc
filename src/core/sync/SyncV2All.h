#pragma once

#include <functional>

namespace tarnwick {

// The scheduler of all sync work. The services here only ask for an upload run; the upload side
// installs what that request does (until then it does nothing).
class SyncV2All
{
public:
    // Asks for one upload run (debounced and queued behind running sync work by the upload
    // side); nothing while signed out or offline.
    static void startPushTask();

    // Installs what startPushTask does; an empty function restores doing nothing.
    static void setPushTaskHandler(std::function<void()> handler);
};

} // namespace tarnwick
