#pragma once

#include "core/account/UserInfo.h"

#include <QObject>

namespace tarnwick {

// The handle of a running sign-out: waiters resume when it completes, with its outcome.
class LogoutCompletion : public QObject
{
    Q_OBJECT
public:
    bool isCompleted() const { return m_completed; }
    LogoutOutcome outcome() const { return m_outcome; }
    void complete(LogoutOutcome outcome);
    // Completes when the handle does; at once when it has.
    QCoro::Task<LogoutOutcome> wait();

Q_SIGNALS:
    void completed();

private:
    bool m_completed = false;
    LogoutOutcome m_outcome = LogoutOutcome::failed;
};

} // namespace tarnwick
