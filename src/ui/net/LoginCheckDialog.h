#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tarnwick {

// Guards a feature that needs an account. Signed in: true, nothing shown. Signed out: a
// confirmation on the modal host of `context`'s window asks to sign in, and the answer is false
// at once, without waiting for the user. "去登录" closes the cards open over the window's pages
// and opens the sign-in page in front; "暂不登录", Escape or a press outside change nothing.
class LoginCheckDialog
{
public:
    // The prompt says `featureName` + "需要登录后才能使用", with `description` under it (a general
    // word about syncing when empty). `onLoginSuccess` runs once when a sign-in follows "去登录"
    // while the sign-in page is open and `context` still exists; leaving the page without
    // signing in drops it.
    static bool checkLogin(QWidget *context, const QString &featureName, const QString &description = {},
        std::function<void()> onLoginSuccess = {});
    // The statistics: "统计功能".
    static bool checkLoginForStats(QWidget *context);
    // The focus history: "专注历史".
    static bool checkLoginForFocusHistory(QWidget *context, std::function<void()> onLoginSuccess = {});
};

} // namespace tarnwick
