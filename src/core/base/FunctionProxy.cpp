/*
 * Debounces functions through one process-wide table of pending clock calls by key. A request
 * cancels the call waiting under its key and schedules its own: with a time-out of 1000 ms,
 * requests at 0 and 600 lead to one run at 1600.
 */
#include "core/base/FunctionProxy.h"

#include <QHash>

namespace tarnwick {

namespace {
struct PendingCall
{
    // Watched: a test's clock may be gone (with its timers) before the next call.
    QPointer<Clock> clock;
    Clock::TimerId timer;
};

QHash<QString, PendingCall> &registry()
{
    static QHash<QString, PendingCall> pending;
    return pending;
}
} // namespace

FunctionProxy::FunctionProxy(std::function<void()> function, int timeoutMs, QString key)
    : m_function(std::move(function))
    , m_timeoutMs(timeoutMs)
    , m_key(std::move(key))
{
}

void FunctionProxy::debounce()
{
    auto &pending = registry();
    if (auto it = pending.find(m_key); it != pending.end()) {
        if (it->clock) {
            it->clock->cancel(it->timer);
        }
    }
    Clock &clock = Clock::instance();
    // The scheduled call holds copies of the key and function, so it doesn't depend on the proxy
    // still existing.
    const QString key = m_key;
    const auto timer = clock.schedule(m_timeoutMs, nullptr, [key, function = m_function] {
        // Removed before the call, so that if the function debounces itself again, its new entry
        // stays in the table.
        registry().remove(key);
        function();
    });
    pending.insert(m_key, PendingCall { &clock, timer });
}

bool FunctionProxy::isPending(const QString &key)
{
    return registry().contains(key);
}

void FunctionProxy::cancelAll()
{
    auto &pending = registry();
    for (const auto &call : std::as_const(pending)) {
        if (call.clock) {
            call.clock->cancel(call.timer);
        }
    }
    pending.clear();
}

} // namespace tarnwick
