#pragma once

#include <functional>
#include <map>
#include <memory>

namespace tarnwick {

// Cancels a running API call: a queued call leaves the pool's queue, a sent one is aborted. Copies
// share one state. Cancelling twice does nothing more.
class CancelToken
{
public:
    CancelToken()
        : d(std::make_shared<State>())
    {
    }

    void cancel() const
    {
        if (d->cancelled) {
            return;
        }
        d->cancelled = true;
        // A listener may remove itself or others while we run: work on a copy.
        const auto listeners = d->listeners;
        for (const auto &entry : listeners) {
            if (d->listeners.count(entry.first)) {
                entry.second();
            }
        }
    }
    bool isCancelled() const { return d->cancelled; }

    // Runs `fn` on cancel (at once when already cancelled); the id removes it again.
    int onCancel(std::function<void()> fn) const
    {
        const int id = ++d->nextId;
        d->listeners.emplace(id, std::move(fn));
        if (d->cancelled) {
            d->listeners.at(id)();
        }
        return id;
    }
    void removeListener(int id) const { d->listeners.erase(id); }

private:
    struct State
    {
        bool cancelled = false;
        int nextId = 0;
        std::map<int, std::function<void()>> listeners;
    };
    std::shared_ptr<State> d;
};

} // namespace tarnwick
