/*
 * Limits how many requests run at once by counting slots per address and parking the surplus
 * coroutines in a queue. A caller awaits acquire() and, when it yields true, owes exactly one
 * release() with the same address. A release hands its slot straight to the oldest waiter, while a
 * cancel takes a waiter out of the queue without a slot.
 */
#include "core/net/ConnectionPool.h"

#include "core/base/LogUtil.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace tarnwick {

namespace {
bool traced(const QString &url)
{
    return url.contains(QLatin1StringView("/healthz"));
}
} // namespace

int ConnectionPool::inFlight() const
{
    int sum = 0;
    for (int n : m_counts) {
        sum += n;
    }
    return sum;
}

void ConnectionPool::wake(const std::shared_ptr<Waiter> &waiter, bool granted)
{
    waiter->granted = granted;
    waiter->done = true;
    // Resumed from the event loop rather than inside release(): the releasing request finishes
    // its own step first, and the stack does not grow with a chain of hand-overs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiter] {
            // The handle is null if the waiter was marked done before it suspended; await_ready
            // then sees `done` and nothing needs resuming.
            if (waiter->handle) {
                waiter->handle.resume();
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<bool> ConnectionPool::acquire(QString url, CancelToken cancel)
{
    if (cancel.isCancelled()) {
        co_return false;
    }
    const int sum = inFlight();
    if (traced(url)) {
        LogUtil::d(
            QStringLiteral("connection pool acquire enter: url=%1, currentCount=%2, max=%3, waiting=%4")
                .arg(url)
                .arg(sum)
                .arg(m_limit)
                .arg(waiting()));
    }
    // Nothing suspends between the count and the increment, so two callers cannot both take the
    // last slot. With a limit of 6, a call that finds 5 in flight goes at once and one that finds
    // 6 queues.
    if (sum < m_limit) {
        const int active = ++m_counts[url];
        if (traced(url)) {
            LogUtil::d(
                QStringLiteral("connection pool acquire immediate: url=%1, active=%2").arg(url).arg(active));
        }
        co_return true;
    }
    auto waiter = std::make_shared<Waiter>();
    waiter->url = url;
    m_waiters.push_back(waiter);
    if (traced(url)) {
        LogUtil::d(
            QStringLiteral("connection pool acquire queued: url=%1, waiting=%2").arg(url).arg(waiting()));
    }
    // Acts only while the waiter is still queued. Once release() has popped it the grant stands,
    // acquire() yields true despite the cancel, and the caller must still release the slot.
    const int listener = cancel.onCancel([this, waiter] {
        const auto it = std::find(m_waiters.begin(), m_waiters.end(), waiter);
        if (it != m_waiters.end()) {
            m_waiters.erase(it);
            wake(waiter, false);
        }
    });
    // A named awaiter: g++ 12 destroys a temporary one with a non-trivial member twice.
    WaitAwaiter awaiter { waiter };
    co_await awaiter;
    cancel.removeListener(listener);
    if (waiter->granted && traced(url)) {
        LogUtil::d(
            QStringLiteral("connection pool acquire resumed: url=%1, active=%2").arg(url).arg(count(url)));
    }
    co_return waiter->granted;
}

void ConnectionPool::release(const QString &url)
{
    const bool trace = traced(url);
    if (trace) {
        LogUtil::d(QStringLiteral("connection pool release enter: url=%1, activeBefore=%2, waiting=%3")
                       .arg(url)
                       .arg(count(url))
                       .arg(waiting()));
    }
    const auto it = m_counts.find(url);
    if (it != m_counts.end()) {
        // The last slot of an address removes its entry, so the table does not grow with each
        // address ever requested.
        if (it.value() <= 1) {
            m_counts.erase(it);
        } else {
            --it.value();
        }
    }
    // With 6 in flight and one waiting, the count drops to 5 above and returns to 6 here.
    if (!m_waiters.empty()) {
        std::shared_ptr<Waiter> next = m_waiters.front();
        m_waiters.pop_front();
        // The freed slot passes to the waiter now, so nothing that starts before it resumes can
        // take it.
        ++m_counts[next->url];
        wake(next, true);
    }
    if (trace) {
        LogUtil::d(QStringLiteral("connection pool release exit: url=%1, total=%2, waiting=%3")
                       .arg(url)
                       .arg(inFlight())
                       .arg(waiting()));
    }
}

} // namespace tarnwick
