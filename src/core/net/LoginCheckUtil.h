#pragma once

#include <QtGlobal>

namespace tarnwick {

// Whether someone is signed in: the stored "userId" is not -1 and the sign-in token is not empty.
// Read afresh on every call (the user id from the settings store, the token from its cached
// secret store), so sign-in and sign-out take effect at once.
class LoginCheckUtil
{
public:
    static bool isLogin();
    static bool isGuestMode() { return !isLogin(); }
    // The stored "userId", -1 when absent (also when the token is empty).
    static qint64 getCurrentUserId();
};

} // namespace tarnwick
