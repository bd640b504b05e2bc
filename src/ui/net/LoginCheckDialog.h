#pragma once

class QWidget;

namespace tarnwick {

// The prompts that ask a signed-out user to sign in first.
class LoginCheckDialog
{
public:
    // True when signed in; otherwise asks to sign in for the statistics and yields false.
    static bool checkLoginForStats(QWidget *context);
};

} // namespace tarnwick
