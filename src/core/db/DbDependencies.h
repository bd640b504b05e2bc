#pragma once

#include <QString>

#include <functional>

namespace tarnwick {

// What the database layer needs of subsystems that are not built yet, as replaceable functions
// with working defaults; the owners install theirs at start-up when they arrive, tests install
// fakes. Called on the UI thread only.
class DbDependencies
{
public:
    // The stored account id, -1 when none (settings "userId").
    static std::function<qint64()> currentUserId;
    // True when nobody is signed in: the stored user id is -1 or the sign-in token is empty
    // (LoginCheckUtil).
    static std::function<bool()> isGuestMode;
    // Asks the home-screen cards to redraw; does nothing until the application installs the
    // shell's refresh.
    static std::function<void(const QString &reason)> requestCardRefresh;

    // Puts every function back to its default.
    static void restoreDefaults();
};

} // namespace tarnwick
