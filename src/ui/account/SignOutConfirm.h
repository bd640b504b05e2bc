#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace tarnwick {

// The sign-out the user asks for: a confirmation first, which says how many changes have not
// reached the server yet and that they will be lost; nothing is deleted without it.
class SignOutConfirm
{
public:
    // Tries one upload of the signed-in user's pending changes (at most 10 s, not behind an open
    // question of the upload), counts what is still unsent, asks, and on "确定" runs
    // `beforeSignOut` (closing the pages) and starts the sign-out without waiting for it.
    static QCoro::Task<void> confirmAndLogout(QWidget *context, std::function<void()> beforeSignOut = {});
    // The confirmation text for `unsent` unsent changes.
    static QString confirmText(qint64 unsent);
};

} // namespace tarnwick
