/*
 * Lets several coroutines await one result: the first complete() call stores it before signalling,
 * so resumed waiters read the final value.
 */
#include "core/account/LogoutCompletion.h"

#include <QCoro/QCoroSignal>

namespace tarnwick {

void LogoutCompletion::complete(LogoutOutcome outcome)
{
    if (m_completed) {
        return;
    }
    m_completed = true;
    m_outcome = outcome;
    Q_EMIT completed();
}

QCoro::Task<LogoutOutcome> LogoutCompletion::wait()
{
    if (!m_completed) {
        co_await qCoro(this, &LogoutCompletion::completed);
    }
    co_return m_outcome;
}

} // namespace tarnwick
