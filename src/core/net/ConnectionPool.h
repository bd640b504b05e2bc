#pragma once

#include "core/net/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <coroutine>
#include <deque>
#include <memory>

namespace tarnwick {

// At most `limit` API requests in flight over the whole client; the others wait in one strict
// first-in, first-out queue. Counts are kept per full request address (for the traces), the limit
// is global. Everything runs on the UI event loop, so no lock is needed.
class ConnectionPool
{
public:
    explicit ConnectionPool(int limit = 6)
        : m_limit(limit)
    {
    }

    // Completes when the request to `url` may go, having taken a slot. Yields false (no slot
    // taken) when `cancel` fires while the request waits.
    QCoro::Task<bool> acquire(QString url) { return acquire(std::move(url), CancelToken()); }
    QCoro::Task<bool> acquire(QString url, CancelToken cancel);
    // Gives one slot of `url` back and hands it to the oldest waiter, which then goes without
    // testing the count again. A release for an address without an entry still wakes the oldest
    // waiter.
    void release(const QString &url);

    int limit() const { return m_limit; }
    int inFlight() const;
    int waiting() const { return int(m_waiters.size()); }
    int count(const QString &url) const { return m_counts.value(url, 0); }

private:
    struct Waiter
    {
        QString url;
        std::coroutine_handle<> handle;
        bool granted = false;
        bool done = false;
    };
    struct WaitAwaiter
    {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->done; }
        void await_suspend(std::coroutine_handle<> h) { waiter->handle = h; }
        void await_resume() const noexcept { }
    };
    static void wake(const std::shared_ptr<Waiter> &waiter, bool granted);

    int m_limit;
    QHash<QString, int> m_counts;
    std::deque<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace tarnwick
