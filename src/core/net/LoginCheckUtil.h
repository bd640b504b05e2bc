#pragma once

#include "core/base/SpUtil.h"

namespace tarnwick {

// Whether someone is signed in, from the stored user record.
class LoginCheckUtil
{
public:
    static qint64 getCurrentUserId() { return SpUtil::getInt(QStringLiteral("userId"), -1); }
    static bool isLogin()
    {
        return getCurrentUserId() != -1 && !SpUtil::getString(QStringLiteral("token"), QString()).isEmpty();
    }
    static bool isGuestMode() { return !isLogin(); }
};

} // namespace tarnwick
