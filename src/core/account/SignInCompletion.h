#pragma once

#include "core/net/LoginResultEntity.h"

#include <QCoro/QCoroTask>

namespace tarnwick {

// The steps after the server accepted a sign-in, shared by the QR and the text-message sign-in.
class SignInCompletion
{
public:
    struct Options
    {
        // The success toast; empty shows none.
        QString toast;
        // Mark the welcome pages of sample categories and sample tasks as done.
        bool markWelcomePages = true;
    };

    // Waits for a running sign-out, dismisses the loading indicator, shows the toast, marks the
    // welcome pages, stores the user, hands the rows made while signed out to the user and asks
    // for a download and an upload. Rows that an expired session kept for another account are
    // removed first (their count is shown); when that fails nobody is signed in and the failure
    // is shown. Yields whether the user was signed in.
    static QCoro::Task<bool> complete(LoginResultEntity reply, Options options);
};

} // namespace tarnwick
