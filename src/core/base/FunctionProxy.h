#pragma once

#include "core/base/Clock.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace tarnwick {

// One debounced call of one function. All proxies of the same function share one pending
// call, whatever they captured: a burst of requests runs the function once, one time-out after
// the last request, with that request's time-out.
class FunctionProxy
{
public:
    FunctionProxy(std::function<void()> function, int timeoutMs, QString key);

    // Schedules the call (trailing edge); never runs the function at once.
    void debounce();

    // Whether a call of the function with this key is waiting.
    static bool isPending(const QString &key);
    // Drops every waiting call (tests; a pending call is dropped at exit anyway).
    static void cancelAll();

    // The key of a callable: its code, not its captures. Every lambda expression has a type of
    // its own, so the type names the code; plain function pointers share a type per signature
    // and are told apart by address.
    template <typename F> static QString keyOf(const F &function)
    {
        if constexpr (std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>) {
            return QString::fromLatin1(typeid(F).name()) + QLatin1Char('@')
                + QString::number(reinterpret_cast<quintptr>(function), 16);
        } else if constexpr (std::is_same_v<F, std::function<void()>>) {
            return QString::fromLatin1(function.target_type().name());
        } else {
            return QString::fromLatin1(typeid(F).name());
        }
    }

private:
    std::function<void()> m_function;
    int m_timeoutMs;
    QString m_key;
};

namespace FunctionExtension {

constexpr int kDefaultDebounceMs = 1000;

// Wraps `function` and returns a callable that requests a debounced call of it.
template <typename F> std::function<void()> debounce(F function, int timeoutMs = kDefaultDebounceMs)
{
    QString key = FunctionProxy::keyOf(function);
    auto proxy = std::make_shared<FunctionProxy>(
        std::function<void()>(std::move(function)), timeoutMs, std::move(key));
    return [proxy] { proxy->debounce(); };
}

} // namespace FunctionExtension

} // namespace tarnwick
