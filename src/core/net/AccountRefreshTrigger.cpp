/*
 * Turns refused-session replies into spaced, non-overlapping account refreshes. A reply only sets
 * m_wanted; a new refresh function, a reply, the gap timer and the end of a run all lead to
 * startWhenAllowed, which alone decides whether to start.
 */
#include "core/net/AccountRefreshTrigger.h"

#include "core/base/LogUtil.h"
#include "core/net/LoginCheckUtil.h"

#include <exception>

namespace tarnwick {

AccountRefreshTrigger::AccountRefreshTrigger()
{
    m_gap.setSingleShot(true);
    connect(&m_gap, &ClockTimer::timeout, this, &AccountRefreshTrigger::startWhenAllowed);
}

void AccountRefreshTrigger::setRefresh(Refresh refresh)
{
    m_refresh = std::move(refresh);
    startWhenAllowed();
}

void AccountRefreshTrigger::noteReply(int code)
{
    if (!endsSession(code) || !LoginCheckUtil::isLogin()) {
        return;
    }
    LogUtil::d(QStringLiteral("session refused by the server: code=%1, refreshRunning=%2")
                   .arg(code)
                   .arg(m_running));
    m_wanted = true;
    startWhenAllowed();
}

void AccountRefreshTrigger::startWhenAllowed()
{
    if (!m_wanted || m_running || !m_refresh || m_gap.isActive()) {
        return;
    }
    if (!LoginCheckUtil::isLogin()) {
        // Signed out meanwhile: nothing is left to refresh.
        m_wanted = false;
        return;
    }
    const qint64 now = Clock::instance().nowMs();
    if (m_lastStartMs && now - *m_lastStartMs < kGapMs) {
        // Waits out the rest of the gap: a start at 10000 and a refusal at 11200 give 1800 ms.
        m_gap.start(*m_lastStartMs + kGapMs - now);
        return;
    }
    // Cleared before the run, so a refusal that arrives during it asks for another. The state is
    // set first because the coroutine may finish before run() returns.
    m_wanted = false;
    m_running = true;
    m_lastStartMs = now;
    run(QPointer<AccountRefreshTrigger>(this), m_refresh);
}

QCoro::Task<void> AccountRefreshTrigger::run(QPointer<AccountRefreshTrigger> self, Refresh refresh)
{
    try {
        co_await refresh();
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("account refresh after a refused session failed: ") + QString::fromUtf8(e.what()));
    }
    // The trigger may have been destroyed while the refresh was suspended.
    if (self) {
        self->m_running = false;
        self->startWhenAllowed();
    }
}

void noteSessionReply(int code)
{
    if (AccountRefreshTrigger::endsSession(code)) {
        globalProviderContainer().read(accountRefreshTriggerProvider).noteReply(code);
    }
}

} // namespace tarnwick
