#pragma once

#include "core/shell/ShellHooks.h"

namespace tarnwick {

// The workspace's account refresh (on resume and from the sync button): asks the server for the
// signed-in user's profile and stores it, keeping the token.
class AccountStateRefresh
{
public:
    // Yields the failure, if any; nothing is stored then. A reply for another user than the one
    // signed in (the user changed while it was under way) is dropped.
    static QCoro::Task<std::optional<ApiFailure>> requestRefreshState();
    // Installs the refresh and the sign-out the workspace triggers on a refused session.
    static void installShellHooks(ShellHooks &hooks);
};

} // namespace tarnwick
