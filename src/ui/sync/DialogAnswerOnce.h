#pragma once

#include <QPointer>

#include <functional>
#include <memory>

namespace tarnwick {

// The answer callback of a dialog awaited through `waiter`'s `signal`: it emits the first answer
// only. A button closes the dialog's layer and the layer's deletion, which also answers (so a
// dialog that goes away with its window never holds its caller), can follow before the queued
// first answer has resumed the caller; a second emission would queue a second resume of a
// coroutine frame that has ended by then.
template <typename Waiter, typename Value>
std::function<void(Value)> dialogAnswerOnce(Waiter *waiter, void (Waiter::*signal)(Value))
{
    QPointer<Waiter> guard(waiter);
    auto answered = std::make_shared<bool>(false);
    return [guard, answered, signal](Value value) {
        if (guard && !*answered) {
            *answered = true;
            Q_EMIT(guard.data()->*signal)(value);
        }
    };
}

} // namespace tarnwick
